// The printer's pages: drawn with cairo at the printer's resolution, in device pixels from the
// top-left corner of the sheet, each recorded and put out at the end as a PDF with as many copies
// as the printer was asked for, text staying text.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/drivers/drawing_backend.h"

namespace nrv::draw {

class PdfDocument final : public PrintedDocument {
public:
    // A sheet of `width` x `height` device pixels at `dpi` pixels per inch.
    PdfDocument(int dpi, int width, int height);
    ~PdfDocument() override;
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool OpenPage() override { return Page() != nullptr; }
    void EndPage() override;
    bool Fill(POINT origin, const RECT& clip, const RECT& rect, COLORREF color) override;
    bool Text(POINT origin, const RECT& clip, const PrintedText& text) override;
    int Pages() const override { return static_cast<int>(pages_.size()); }
    std::string Finish(int copies, bool collate) override;

private:
    // The page being drawn, scaled to device pixels; starts one if none is open. Null once the
    // document is finished.
    cairo_t* Page();
    // The open page with its state saved, shifted by ORIGIN and clipped to CLIP; null once the
    // document is finished. EndDrawing gives the state back.
    cairo_t* BeginDrawing(POINT origin, const RECT& clip);
    static cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length);
    void EmitPage(cairo_surface_t* page);
    int dpi_;
    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    std::vector<cairo_surface_t*> pages_;  // each page recorded, put out at the end
    cairo_t* page_ = nullptr;
    std::string bytes_;
};

}  // namespace nrv::draw
