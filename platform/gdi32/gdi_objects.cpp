#include "platform/gdi32/gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi32/device_context.h"
#include "platform/gdi32/rects.h"
#include "platform/include/threads.h"

namespace nrv::gdi {
namespace {

// Handles are numbers from here up, four apart, distinct from window handles.
constexpr std::uintptr_t kFirstHandle = 0x00A00000;

struct Table {
    std::mutex lock;
    std::map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
    std::uintptr_t next = kFirstHandle;
    std::map<int, HGDIOBJ> stock;
};
Table& Objects() {
    static auto* table = new Table;  // outlives every thread's clean-up
    return *table;
}

HGDIOBJ AddLocked(Table& t, std::shared_ptr<GdiObject> object) {
    auto handle = reinterpret_cast<HGDIOBJ>(t.next);
    t.next += 4;
    t.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
    auto object = std::make_shared<GdiObject>();
    object->stock = true;
    auto brush = [&](UINT style, COLORREF color) {
        object->type = OBJ_BRUSH;
        object->data = BrushData{style, color};
    };
    auto pen = [&](UINT style, COLORREF color) {
        object->type = OBJ_PEN;
        object->data = PenData{style, 1, color};
    };
    auto font = [&](LOGFONT lf) {
        object->type = OBJ_FONT;
        object->data = FontData{lf};
    };
    switch (index) {
        case WHITE_BRUSH:
            brush(BS_SOLID, RGB(255, 255, 255));
            break;
        case LTGRAY_BRUSH:
            brush(BS_SOLID, RGB(192, 192, 192));
            break;
        case GRAY_BRUSH:
            brush(BS_SOLID, RGB(128, 128, 128));
            break;
        case DKGRAY_BRUSH:
            brush(BS_SOLID, RGB(64, 64, 64));
            break;
        case BLACK_BRUSH:
            brush(BS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_BRUSH:
            brush(BS_NULL, 0);
            break;
        case WHITE_PEN:
            pen(PS_SOLID, RGB(255, 255, 255));
            break;
        case BLACK_PEN:
            pen(PS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_PEN:
            pen(PS_NULL, 0);
            break;
        case SYSTEM_FONT:
            font(PointFont("System", 0, FW_BOLD));
            break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            font(PointFont("Courier", 10));
            break;
        case ANSI_VAR_FONT:
        case DEVICE_DEFAULT_FONT:
        case DEFAULT_GUI_FONT:
            font(PointFont("MS Sans Serif", 8));
            break;
        case kDefaultBitmap:
            object->type = OBJ_BITMAP;
            object->data = BitmapData{std::make_shared<ImageSurface>(1, 1), 1};
            std::get<BitmapData>(object->data).surface->Fill(RECT{0, 0, 1, 1}, RGB(0, 0, 0));
            break;
        default:
            return nullptr;
    }
    return object;
}

}  // namespace

LOGFONT PointFont(const char* face, int points, LONG weight) {
    LOGFONT lf{};
    // The System face has one useful size, its 16-pixel cell; others are asked by points.
    lf.lfHeight = points > 0 ? -MulDiv(points, 96, 72) : 16;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
    Table& t = Objects();
    std::lock_guard lock(t.lock);
    return AddLocked(t, std::move(object));
}

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
    Table& t = Objects();
    std::lock_guard lock(t.lock);
    auto it = t.objects.find(handle);
    if (it != t.objects.end()) return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

std::size_t ObjectCount() {
    Table& t = Objects();
    std::lock_guard lock(t.lock);
    std::size_t count = 0;
    for (const auto& [handle, object] : t.objects)
        if (!object->stock) ++count;
    return count;
}

bool RemoveObject(HGDIOBJ handle) {
    Table& t = Objects();
    std::lock_guard lock(t.lock);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (it->second->stock) return true;  // deleting a stock object does nothing, as on Windows
    if (it->second->selectedInto) return false;
    t.objects.erase(it);
    return true;
}

HGDIOBJ StockObject(int index) {
    Table& t = Objects();
    {
        std::lock_guard lock(t.lock);
        auto it = t.stock.find(index);
        if (it != t.stock.end()) return it->second;
    }
    auto object = MakeStock(index);  // made outside the table's lock
    if (!object) return nullptr;
    std::lock_guard lock(t.lock);
    auto it = t.stock.find(index);
    if (it != t.stock.end()) return it->second;
    HGDIOBJ handle = AddLocked(t, std::move(object));
    t.stock.emplace(index, handle);
    return handle;
}

}  // namespace nrv::gdi

using nrv::gdi::AddObject;
using nrv::gdi::GdiObject;

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long half = (nDenominator < 0 ? -nDenominator : nDenominator) / 2;
    long long rounded = ((product < 0) != (nDenominator < 0)) ? (product - half) / nDenominator
                                                              : (product + half) / nDenominator;
    if (rounded > INT32_MAX || rounded < INT32_MIN) return -1;
    return static_cast<int>(rounded);
}

HGDIOBJ GetStockObject(int i) {
    return i == nrv::gdi::kDefaultBitmap ? nullptr : nrv::gdi::StockObject(i);
}

BOOL DeleteObject(HGDIOBJ ho) {
    return nrv::gdi::RemoveObject(ho) ? TRUE : FALSE;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_PEN;
    object->data = nrv::gdi::PenData{static_cast<UINT>(iStyle), cWidth < 1 ? 1 : cWidth, color};
    return reinterpret_cast<HPEN>(AddObject(object));
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BRUSH;
    object->data = nrv::gdi::BrushData{BS_SOLID, color};
    return reinterpret_cast<HBRUSH>(AddObject(object));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush || (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BRUSH;
    object->data = nrv::gdi::BrushData{plbrush->lbStyle, plbrush->lbColor};
    return reinterpret_cast<HBRUSH>(AddObject(object));
}

HFONT CreateFontIndirect(const LOGFONT* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_FONT;
    object->data = nrv::gdi::FontData{*lplf};
    return reinterpret_cast<HFONT>(AddObject(object));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                 DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                 DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                 LPCSTR pszFaceName) {
    LOGFONT lf{cHeight,
               cWidth,
               cEscapement,
               cOrientation,
               cWeight,
               static_cast<BYTE>(bItalic),
               static_cast<BYTE>(bUnderline),
               static_cast<BYTE>(bStrikeOut),
               static_cast<BYTE>(iCharSet),
               static_cast<BYTE>(iOutPrecision),
               static_cast<BYTE>(iClipPrecision),
               static_cast<BYTE>(iQuality),
               static_cast<BYTE>(iPitchAndFamily),
               {}};
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 ||
        (nBitCount != 1 && nBitCount != 24 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_shared<nrv::ImageSurface>(nWidth, nHeight);
    surface->Fill(RECT{0, 0, nWidth, nHeight}, RGB(0, 0, 0));
    if (lpBits) {
        auto bytes = static_cast<const unsigned char*>(lpBits);
        int rowBytes = ((nWidth * static_cast<int>(nBitCount) + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y) {
            const unsigned char* row = bytes + static_cast<std::ptrdiff_t>(y) * rowBytes;
            std::uint32_t* out = surface->Row(y);
            for (int x = 0; x < nWidth; ++x) {
                COLORREF c = 0;
                if (nBitCount == 1)
                    c = (row[x / 8] >> (7 - x % 8)) & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
                else if (nBitCount == 24)
                    c = RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                else
                    c = RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                out[x] = nrv::OpaquePixel(c);
            }
        }
    }
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BITMAP;
    object->data = nrv::gdi::BitmapData{surface, static_cast<int>(nBitCount)};
    return reinterpret_cast<HBITMAP>(AddObject(object));
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_REGION;
    RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    object->data = nrv::gdi::RegionData{r};
    return reinterpret_cast<HRGN>(AddObject(object));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto* region = nrv::gdi::ObjectData<nrv::gdi::RegionData>(
        nrv::gdi::FindObject(reinterpret_cast<HGDIOBJ>(hrgn)));
    if (!region || !lprc) return ERROR;
    *lprc = region->rect;
    return nrv::gdi::EmptyRect(region->rect) ? NULLREGION : SIMPLEREGION;
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    RECT box{};
    if (GetRgnBox(hrgn, &box) != SIMPLEREGION) return FALSE;
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// Regions here are rectangles: intersection and copy keep them so; a union is offered only
// where it is a rectangle too.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto* dst = nrv::gdi::ObjectData<nrv::gdi::RegionData>(
        nrv::gdi::FindObject(reinterpret_cast<HGDIOBJ>(hrgnDst)));
    RECT a{}, b{};
    if (!dst || GetRgnBox(hrgnSrc1, &a) == ERROR) return ERROR;
    if (iMode == RGN_COPY) {
        dst->rect = a;
    } else if (GetRgnBox(hrgnSrc2, &b) == ERROR) {
        return ERROR;
    } else if (iMode == RGN_AND) {
        dst->rect = nrv::gdi::Intersect(a, b);
    } else if (iMode == RGN_OR && nrv::gdi::UnionIsRect(a, b)) {
        dst->rect = nrv::gdi::EmptyRect(a)   ? b
                    : nrv::gdi::EmptyRect(b) ? a
                                             : nrv::gdi::Bounding(a, b);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return nrv::gdi::EmptyRect(dst->rect) ? NULLREGION : SIMPLEREGION;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    auto object = nrv::gdi::FindObject(h);
    if (!object) return 0;
    auto give = [&](const auto& value) {
        int size = static_cast<int>(sizeof value);
        if (!pv) return size;
        if (c < size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(pv, &value, sizeof value);
        return size;
    };
    if (auto* pen = nrv::gdi::ObjectData<nrv::gdi::PenData>(object))
        return give(LOGPEN{pen->style, POINT{pen->width, 0}, pen->color});
    if (auto* brush = nrv::gdi::ObjectData<nrv::gdi::BrushData>(object))
        return give(LOGBRUSH{brush->style, brush->color, 0});
    if (auto* font = nrv::gdi::ObjectData<nrv::gdi::FontData>(object)) return give(font->logFont);
    if (auto* bitmap = nrv::gdi::ObjectData<nrv::gdi::BitmapData>(object)) {
        int w = bitmap->surface->Width(), bits = bitmap->bitsPixel;
        return give(BITMAP{0, w, bitmap->surface->Height(), ((w * bits + 15) / 16) * 2, 1,
                           static_cast<WORD>(bits), nullptr});
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (auto dc = nrv::gdi::FindDeviceContext(reinterpret_cast<HDC>(h))) return dc->type;
    auto object = nrv::gdi::FindObject(h);
    return object ? object->type : 0;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    // Every device here is of 32-bit colour: the bitmap starts black, as Windows' do.
    if (!nrv::gdi::FindDeviceContext(hdc)) return nullptr;
    return CreateBitmap(cx, cy, 1, 32, nullptr);
}
