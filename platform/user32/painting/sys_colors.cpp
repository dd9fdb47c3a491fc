// The system colours of the era's standard scheme, their brushes, and the system metrics.
#include <array>
#include <mutex>

#include "platform/gdi32/device_context.h"
#include "platform/gdi32/gdi_objects.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/painting/nonclient.h"

namespace {

constexpr std::array<COLORREF, 25> kColors = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

}  // namespace

DWORD GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(kColors.size())) return 0;
    return kColors[static_cast<std::size_t>(nIndex)];
}

HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(kColors.size())) return nullptr;
    // One brush per colour for the life of the process, as stock objects are.
    static std::array<HBRUSH, kColors.size()> brushes{};
    static std::once_flag made;
    std::call_once(made, [] {
        for (std::size_t i = 0; i < kColors.size(); ++i) {
            auto object = std::make_shared<nrv::gdi::GdiObject>();
            object->type = OBJ_BRUSH;
            object->stock = true;
            object->data = nrv::gdi::BrushData{BS_SOLID, kColors[i]};
            brushes[i] = reinterpret_cast<HBRUSH>(nrv::gdi::AddObject(object));
        }
    });
    return brushes[static_cast<std::size_t>(nIndex)];
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return nrv::gdi::kScreenWidth;
        case SM_CYSCREEN:
            return nrv::gdi::kScreenHeight;
        case SM_CYFULLSCREEN:
            return nrv::gdi::kScreenHeight - nrv::kCaptionHeight;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return nrv::kScrollBarSize;
        case SM_CYCAPTION:
            return nrv::kCaptionHeight;
        case SM_CYSMCAPTION:
            return nrv::kSmallCaptionHeight;
        case SM_CXSIZE:
            return nrv::kCaptionButtonWidth;
        case SM_CYSIZE:
            return nrv::kCaptionHeight - 1;
        case SM_CXSMSIZE:
            return nrv::kSmallCaptionButtonWidth;
        case SM_CYSMSIZE:
            return nrv::kSmallCaptionHeight - 1;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return nrv::kDialogFrame;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return nrv::kSizingFrame;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return nrv::kEdge;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return 19;
        default:
            return 0;
    }
}
