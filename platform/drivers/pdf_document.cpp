#include "platform/drivers/pdf_document.h"

#include <cairo-pdf.h>

namespace nrv {
namespace {

constexpr double kPointsPerInch = 72.0;

}  // namespace

PdfDocument::PdfDocument(int dpi, int width, int height) : dpi_(dpi > 0 ? dpi : 300) {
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
        page_ = cairo_create(surface_);
        const double scale = kPointsPerInch / dpi_;
        cairo_scale(page_, scale, scale);
        ++pages_;
    }
    return page_;
}

void PdfDocument::EndPage() {
    if (!page_) return;
    cairo_show_page(page_);
    cairo_destroy(page_);
    page_ = nullptr;
}

std::string PdfDocument::Finish() {
    if (!surface_) return bytes_;
    if (pages_ == 0) Page();
    EndPage();
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return bytes_;
}

}  // namespace nrv
