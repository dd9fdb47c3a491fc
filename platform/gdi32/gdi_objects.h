// The process's drawing objects (pens, brushes, fonts, bitmaps, rectangular regions) by handle,
// with the stock objects that are never deleted.
#pragma once

#include <memory>
#include <variant>

#include "platform/drivers/image_surface.h"
#include "platform/gdi32/font_files.h"
#include "platform/include/wingdi.h"

namespace nrv::gdi {

struct PenData {
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
};
struct FontData {
    LOGFONT logFont{};  // realized when first measured or drawn with (RealizeFont)
};
struct BitmapData {
    std::shared_ptr<ImageSurface> surface;
    int bitsPixel = 32;
};
struct RegionData {
    RECT rect{};  // empty: the null region
};

struct GdiObject {
    DWORD type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION
    bool stock = false;
    std::variant<PenData, BrushData, FontData, BitmapData, RegionData> data;
    HDC selectedInto = nullptr;  // a bitmap's memory context
};

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
// Null (with ERROR_INVALID_HANDLE) for a handle that names no object of this process.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
// Fails for stock objects and unknown handles; a bitmap still selected stays.
bool RemoveObject(HGDIOBJ handle);
HGDIOBJ StockObject(int index);
// How many objects (stock ones aside) the process holds.
std::size_t ObjectCount();
// The 1 x 1 monochrome bitmap a memory context starts with (not offered by GetStockObject).
constexpr int kDefaultBitmap = 1000;

template <class T>
T* ObjectData(const std::shared_ptr<GdiObject>& object) {
    return object ? std::get_if<T>(&object->data) : nullptr;
}

// A logical font for the era's text: FACE at POINTS points (at 96 pixels per inch).
LOGFONT PointFont(const char* face, int points, LONG weight = FW_NORMAL);

}  // namespace nrv::gdi
