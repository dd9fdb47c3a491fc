// Device contexts: the surface a context draws on, the part of it it may touch, its selected
// objects and attributes, and its saved states. A context is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/drivers/image_surface.h"
#include "platform/gdi32/gdi_objects.h"
#include "platform/include/wingdi.h"

namespace nrv::gdi {

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    POINT viewport{0, 0};
    POINT current{0, 0};
    std::optional<RECT> clip;  // in device coordinates
};

struct PrinterTarget;

struct DeviceContext {
    DWORD type = OBJ_DC;  // OBJ_DC or OBJ_MEMDC
    HWND window = nullptr;
    std::shared_ptr<ImageSurface> surface;
    RECT bounds{};  // the device rectangle the context may touch
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<PrinterTarget> printer;  // a printer context's document and pages
    HGDIOBJ ownedFont = nullptr;             // a font the context made for itself, gone with it

    // Where drawing lands: the bounds, narrowed by the clip.
    RECT Clip() const;
    POINT ToDevice(LONG x, LONG y) const {
        return POINT{x + state.viewport.x, y + state.viewport.y};
    }
    RECT ToDevice(const RECT& r) const;
};

// A context over SURFACE, limited to BOUNDS, with the default objects selected.
HDC AddDeviceContext(DWORD type, HWND window, std::shared_ptr<ImageSurface> surface,
                     const RECT& bounds);
std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc);
bool RemoveDeviceContext(HDC hdc);

// The realized font, pen and brush selected into a context.
std::shared_ptr<const RealizedFont> SelectedFont(const DeviceContext& dc);
PenData SelectedPen(const DeviceContext& dc);
BrushData SelectedBrush(const DeviceContext& dc);

// Screen facts answered by GetDeviceCaps.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kPixelsPerInch = 96;

}  // namespace nrv::gdi
