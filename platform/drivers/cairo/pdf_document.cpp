/*
 * Records each printed page in device pixels and, at the end, replays the pages into a PDF held in
 * memory. Drawing opens a page when none is open, and ending it makes the next drawing start
 * another. Finishing writes the copies, releases the recordings and drops the PDF surface; that
 * null surface is what makes later drawing calls fail.
 */
#include "platform/drivers/cairo/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

namespace nrv::draw {
namespace {

constexpr double kPointsPerInch = 72.0;

// Cairo faces over the font files, made once per file and kept for the process's life.
class PrintFaces {
public:
    static PrintFaces& Get() {
        static auto* faces = new PrintFaces;  // outlives every thread's clean-up
        return *faces;
    }
    // The returned face belongs to the map, so callers must not destroy it. The lock covers both
    // the lookup and the load, so two threads cannot load the same file twice.
    cairo_font_face_t* Face(const std::string& file) {
        std::lock_guard lock(lock_);
        auto it = faces_.find(file);
        if (it != faces_.end()) return it->second;
        cairo_font_face_t* made = nullptr;
        FT_Face face = nullptr;
        if (library_ && FT_New_Face(library_, file.c_str(), 0, &face) == 0)
            made = cairo_ft_font_face_create_for_ft_face(face, 0);
        // A failure is stored too, as null, so a file that could not be loaded is not tried again.
        faces_.emplace(file, made);
        return made;
    }

private:
    PrintFaces() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    std::mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::string, cairo_font_face_t*> faces_;
};

void SetColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

}  // namespace

PdfDocument::PdfDocument(int dpi, int width, int height)
    : dpi_(dpi > 0 ? dpi : 300), width_(width), height_(height) {
    // A PDF is measured in points: at 300 dpi the scale is 0.24, and a sheet of 2550 by 3300
    // pixels becomes 612 by 792.
    const double scale = kPointsPerInch / dpi_;
    surface_ = cairo_pdf_surface_create_for_stream(&PdfDocument::Append, this, width * scale,
                                                   height * scale);
}

PdfDocument::~PdfDocument() {
    // Releases the surfaces of a document that was never finished; after an earlier Finish it does
    // nothing more.
    Finish(1, true);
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
        // The list keeps this reference and the context takes its own, so EndPage can destroy the
        // context while the recording stays for replay.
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

cairo_t* PdfDocument::BeginDrawing(POINT origin, const RECT& clip) {
    cairo_t* cr = Page();
    if (!cr) return nullptr;
    cairo_save(cr);
    // The shift comes before the clip, so the clip is relative to the origin too: origin 100 and
    // left 10 start at 110 on the sheet. The caller must call cairo_restore, or shifts and clips
    // pile up on the page.
    cairo_translate(cr, origin.x, origin.y);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    return cr;
}

bool PdfDocument::Fill(POINT origin, const RECT& clip, const RECT& r, COLORREF color) {
    cairo_t* cr = BeginDrawing(origin, clip);
    if (!cr) return false;
    SetColor(cr, color);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

bool PdfDocument::Text(POINT origin, const RECT& clip, const PrintedText& text) {
    cairo_font_face_t* face = PrintFaces::Get().Face(text.fontFile);
    // Checked before drawing begins, so a missing font does not open an empty page.
    if (!face || !surface_) return false;
    cairo_t* cr = BeginDrawing(origin, clip);
    SetColor(cr, text.color);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, text.size);
    for (const auto& [x, utf8] : text.runs) {
        cairo_move_to(cr, x, text.baseline);
        cairo_show_text(cr, utf8.c_str());
    }
    cairo_restore(cr);
    return true;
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
    // A document with nothing drawn still gets one blank page.
    if (pages_.empty()) Page();
    EndPage();
    copies = copies < 1 ? 1 : copies;
    // For pages 1 and 2 in two copies, collating gives 1 2 1 2, otherwise 1 1 2 2.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (cairo_surface_t* page : pages_) EmitPage(page);
    } else {
        for (cairo_surface_t* page : pages_)
            for (int c = 0; c < copies; ++c) EmitPage(page);
    }
    for (cairo_surface_t* page : pages_) cairo_surface_destroy(page);
    // Pages() returns 0 from here on, so the count must be taken before finishing.
    pages_.clear();
    // Finishing makes cairo write the rest of the PDF through Append, so the bytes are complete
    // only after this.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return bytes_;
}

}  // namespace nrv::draw
