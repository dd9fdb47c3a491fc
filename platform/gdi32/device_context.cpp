#include "platform/gdi32/device_context.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/gdi32/printer_dc.h"
#include "platform/gdi32/rects.h"
#include "platform/include/threads.h"

namespace nrv::gdi {
namespace {

// Context handles are numbers from here up, four apart.
constexpr std::uintptr_t kFirstContext = 0x00D00000;

struct Table {
    std::mutex lock;
    std::map<HDC, std::shared_ptr<DeviceContext>> contexts;
    std::uintptr_t next = kFirstContext;
};
Table& Contexts() {
    static auto* table = new Table;  // outlives every thread's clean-up
    return *table;
}

}  // namespace

RECT DeviceContext::Clip() const {
    return state.clip ? Intersect(bounds, *state.clip) : bounds;
}

RECT DeviceContext::ToDevice(const RECT& r) const {
    return Offset(r, state.viewport.x, state.viewport.y);
}

HDC AddDeviceContext(DWORD type, HWND window, std::shared_ptr<ImageSurface> surface,
                     const RECT& bounds) {
    auto dc = std::make_shared<DeviceContext>();
    dc->type = type;
    dc->window = window;
    dc->surface = std::move(surface);
    dc->bounds = bounds;
    dc->state.pen = StockObject(BLACK_PEN);
    dc->state.brush = StockObject(WHITE_BRUSH);
    dc->state.font = StockObject(SYSTEM_FONT);
    Table& t = Contexts();
    std::lock_guard lock(t.lock);
    auto handle = reinterpret_cast<HDC>(t.next);
    t.next += 4;
    t.contexts.emplace(handle, std::move(dc));
    return handle;
}

std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc) {
    Table& t = Contexts();
    std::lock_guard lock(t.lock);
    auto it = t.contexts.find(hdc);
    if (it != t.contexts.end()) return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool RemoveDeviceContext(HDC hdc) {
    std::shared_ptr<DeviceContext> dc;
    {
        Table& t = Contexts();
        std::lock_guard lock(t.lock);
        auto it = t.contexts.find(hdc);
        if (it == t.contexts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        dc = it->second;
        t.contexts.erase(it);
    }
    if (auto bitmap = FindObject(dc->state.bitmap)) bitmap->selectedInto = nullptr;
    if (dc->ownedFont) DeleteObject(dc->ownedFont);
    return true;
}

std::shared_ptr<const RealizedFont> SelectedFont(const DeviceContext& dc) {
    if (auto* font = ObjectData<FontData>(FindObject(dc.state.font)))
        return RealizeFont(font->logFont);
    return RealizeFont(ObjectData<FontData>(FindObject(StockObject(SYSTEM_FONT)))->logFont);
}

PenData SelectedPen(const DeviceContext& dc) {
    auto* pen = ObjectData<PenData>(FindObject(dc.state.pen));
    return pen ? *pen : PenData{};
}

BrushData SelectedBrush(const DeviceContext& dc) {
    auto* brush = ObjectData<BrushData>(FindObject(dc.state.brush));
    return brush ? *brush : BrushData{BS_NULL, 0};
}

}  // namespace nrv::gdi

using nrv::gdi::FindDeviceContext;

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !FindDeviceContext(hdc)) return nullptr;
    // A memory context starts with a 1 x 1 bitmap of its own until one is selected.
    HGDIOBJ stock = nrv::gdi::StockObject(nrv::gdi::kDefaultBitmap);
    auto* bitmap = nrv::gdi::ObjectData<nrv::gdi::BitmapData>(nrv::gdi::FindObject(stock));
    HDC memory = nrv::gdi::AddDeviceContext(OBJ_MEMDC, nullptr, bitmap->surface, RECT{0, 0, 1, 1});
    FindDeviceContext(memory)->state.bitmap = stock;
    return memory;
}

BOOL DeleteDC(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (dc->window) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a window's context goes back with ReleaseDC
        return FALSE;
    }
    return nrv::gdi::RemoveDeviceContext(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HGDIOBJ bitmap = dc->state.bitmap;
    dc->state = dc->saved[static_cast<std::size_t>(index)];
    dc->saved.resize(static_cast<std::size_t>(index));
    if (dc->state.bitmap != bitmap && dc->state.bitmap) SelectObject(hdc, dc->state.bitmap);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return 0;
    if (dc->printer) return nrv::gdi::PrinterDeviceCaps(*dc->printer, index);
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
        case PHYSICALWIDTH:
            return nrv::gdi::kScreenWidth;
        case VERTRES:
        case PHYSICALHEIGHT:
            return nrv::gdi::kScreenHeight;
        case HORZSIZE:
            return nrv::gdi::kScreenWidth * 254 / (nrv::gdi::kPixelsPerInch * 10);
        case VERTSIZE:
            return nrv::gdi::kScreenHeight * 254 / (nrv::gdi::kPixelsPerInch * 10);
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            return 51;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return nrv::gdi::kPixelsPerInch;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        case COLORRES:
            return 24;
        default:
            return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = FindDeviceContext(hdc);
    auto object = nrv::gdi::FindObject(h);
    if (!dc || !object) return nullptr;
    nrv::gdi::DcState& s = dc->state;
    HGDIOBJ old = nullptr;
    switch (object->type) {
        case OBJ_PEN:
            old = s.pen;
            s.pen = h;
            break;
        case OBJ_BRUSH:
            old = s.brush;
            s.brush = h;
            break;
        case OBJ_FONT:
            old = s.font;
            s.font = h;
            break;
        case OBJ_REGION: {
            int kind = SelectClipRgn(hdc, reinterpret_cast<HRGN>(h));
            return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(kind));
        }
        case OBJ_BITMAP: {
            auto* bitmap = nrv::gdi::ObjectData<nrv::gdi::BitmapData>(object);
            if (dc->type != OBJ_MEMDC ||
                (!object->stock && object->selectedInto && object->selectedInto != hdc)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            old = s.bitmap;
            if (auto previous = nrv::gdi::FindObject(old)) previous->selectedInto = nullptr;
            if (!object->stock) object->selectedInto = hdc;
            s.bitmap = h;
            dc->surface = bitmap->surface;
            dc->bounds = RECT{0, 0, bitmap->surface->Width(), bitmap->surface->Height()};
            break;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->state.pen;
        case OBJ_BRUSH:
            return dc->state.brush;
        case OBJ_FONT:
            return dc->state.font;
        case OBJ_BITMAP:
            return dc->state.bitmap;
        default:
            return nullptr;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->state.textColor, color);
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    return dc ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->state.bkColor, color);
}

COLORREF GetBkColor(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    return dc ? dc->state.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    return dc ? dc->state.bkMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return 0xFFFFFFFFu;
    return std::exchange(dc->state.textAlign, align);
}

UINT GetTextAlign(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    return dc ? dc->state.textAlign : 0xFFFFFFFFu;
}

int SetROP2(HDC hdc, int rop2) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return 0;
    return std::exchange(dc->state.rop2, rop2);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->state.viewport;
    dc->state.viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !lppt) return FALSE;
    *lppt = dc->state.viewport;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->state.viewport;
    dc->state.viewport.x += x;
    dc->state.viewport.y += y;
    return TRUE;
}

namespace {

BOOL ShiftPoints(HDC hdc, LPPOINT points, int count, int sign) {
    auto dc = nrv::gdi::FindDeviceContext(hdc);
    if (!dc || !points || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x += sign * dc->state.viewport.x;
        points[i].y += sign * dc->state.viewport.y;
    }
    return TRUE;
}

}  // namespace

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    return ShiftPoints(hdc, lppt, c, -1);
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    return ShiftPoints(hdc, lppt, c, 1);
}

BOOL SetBrushOrgEx(HDC hdc, int, int, LPPOINT lppt) {
    // Solid brushes look the same from any origin.
    if (!FindDeviceContext(hdc)) return FALSE;
    if (lppt) *lppt = POINT{0, 0};
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return ERROR;
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    dc->state.clip = nrv::gdi::Intersect(dc->Clip(), r);
    return nrv::gdi::EmptyRect(*dc->state.clip) ? NULLREGION : SIMPLEREGION;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return ERROR;
    // Clips are rectangles: a cut along one whole side keeps one; others are refused.
    RECT clip = dc->Clip(),
         cut = nrv::gdi::Intersect(clip, dc->ToDevice(RECT{left, top, right, bottom}));
    if (nrv::gdi::EmptyRect(cut)) return nrv::gdi::EmptyRect(clip) ? NULLREGION : SIMPLEREGION;
    bool fullRows = cut.left == clip.left && cut.right == clip.right;
    bool fullColumns = cut.top == clip.top && cut.bottom == clip.bottom;
    if (fullRows && cut.top == clip.top)
        clip.top = cut.bottom;
    else if (fullRows && cut.bottom == clip.bottom)
        clip.bottom = cut.top;
    else if (fullColumns && cut.left == clip.left)
        clip.left = cut.right;
    else if (fullColumns && cut.right == clip.right)
        clip.right = cut.left;
    else
        return COMPLEXREGION;
    dc->state.clip = clip;
    return nrv::gdi::EmptyRect(clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = FindDeviceContext(hdc);
    if (!dc || !lprect) return ERROR;
    RECT clip = dc->Clip();
    *lprect = nrv::gdi::Offset(clip, -dc->state.viewport.x, -dc->state.viewport.y);
    return nrv::gdi::EmptyRect(clip) ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = FindDeviceContext(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        dc->state.clip.reset();
        return SIMPLEREGION;
    }
    RECT box{};
    if (GetRgnBox(hrgn, &box) == ERROR) return ERROR;
    // A clipping region is in device coordinates.
    dc->state.clip = box;
    return nrv::gdi::EmptyRect(dc->Clip()) ? NULLREGION : SIMPLEREGION;
}
