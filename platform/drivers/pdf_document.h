// The printer back-end: the pages of one document drawn with cairo at the printer's resolution,
// in device pixels from the top-left corner of the sheet, and kept as a PDF.
#pragma once

#include <cairo.h>

#include <string>

namespace nrv {

class PdfDocument {
public:
    // A sheet of `width` x `height` device pixels at `dpi` pixels per inch.
    PdfDocument(int dpi, int width, int height);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int Dpi() const { return dpi_; }
    // The page being drawn, scaled to device pixels; starts one if none is open. Null once the
    // document is finished.
    cairo_t* Page();
    // Ends the open page, if any.
    void EndPage();
    int Pages() const { return pages_; }
    // Ends the document: its PDF bytes (an empty document still has one blank page, as a
    // printer would eject). Nothing can be drawn afterwards.
    std::string Finish();

private:
    static cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length);
    int dpi_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* page_ = nullptr;
    int pages_ = 0;
    std::string bytes_;
};

}  // namespace nrv
