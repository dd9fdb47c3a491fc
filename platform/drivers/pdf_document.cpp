#include "platform/drivers/pdf_document.h"

#include <cairo-pdf.h>

namespace nrv {
namespace {

constexpr double kPointsPerInch = 72.0;

}  // namespace

PdfDocument::PdfDocument(int dpi, int width, int height)
    : dpi_(dpi > 0 ? dpi : 300), width_(width), height_(height) {
    const double scale = kPointsPerInch / dpi_;
    surface_ = cairo_pdf_surface_create_for_stream(&PdfDocument::Append, this, width * scale,
                                                   height * scale);
}

PdfDocument::~PdfDocument() {
    Finish();
}

cairo_status_t PdfDocument::Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<PdfDocument*>(closure)->bytes_.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_t* PdfDocument::Page() {
    if (!surface_) return nullptr;
    if (!page_) {
        // Recorded in device pixels: the copies replay it, text staying text.
        cairo_rectangle_t extents{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
        cairo_surface_t* recording =
            cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        pages_.push_back(recording);
        page_ = cairo_create(recording);
    }
    return page_;
}

void PdfDocument::EndPage() {
    if (!page_) return;
    cairo_destroy(page_);
    page_ = nullptr;
}

void PdfDocument::EmitPage(cairo_surface_t* page) {
    cairo_t* cr = cairo_create(surface_);
    const double scale = kPointsPerInch / dpi_;
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, page, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
}

std::string PdfDocument::Finish(int copies, bool collate) {
    if (!surface_) return bytes_;
    if (pages_.empty()) Page();
    EndPage();
    copies = copies < 1 ? 1 : copies;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (cairo_surface_t* page : pages_) EmitPage(page);
    } else {
        for (cairo_surface_t* page : pages_)
            for (int c = 0; c < copies; ++c) EmitPage(page);
    }
    for (cairo_surface_t* page : pages_) cairo_surface_destroy(page);
    pages_.clear();
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return bytes_;
}

}  // namespace nrv
