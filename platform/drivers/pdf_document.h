// The printer back-end: the pages of one document drawn with cairo at the printer's resolution,
// in device pixels from the top-left corner of the sheet, and kept as a PDF with as many copies
// as the printer was asked for.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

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
    // The pages drawn (one copy).
    int Pages() const { return static_cast<int>(pages_.size()); }
    // Ends the document: its PDF bytes with COPIES copies of its pages, collated (1 2 1 2) or
    // not (1 1 2 2); an empty document still has one blank page, as a printer would eject.
    // Nothing can be drawn afterwards.
    std::string Finish(int copies = 1, bool collate = true);

private:
    static cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length);
    void EmitPage(cairo_surface_t* page);
    int dpi_;
    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    std::vector<cairo_surface_t*> pages_;  // each page recorded, put out at the end
    cairo_t* page_ = nullptr;
    std::string bytes_;
};

}  // namespace nrv
