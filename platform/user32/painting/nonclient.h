// The non-client area of a window: frame, caption and scroll bars, as the window's styles give
// them, and how it is drawn in the era's 3-D look.
#pragma once

#include "platform/gdi32/device_context.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/windows/scroll_state.h"

namespace nrv {

// The era's metrics at 96 dots an inch: a caption 18 pixels high and the line below it
// (SM_CYCAPTION), a tool window's small caption 15 and its line (SM_CYSMCAPTION); the caption's
// buttons 18 and 12 pixels wide (SM_CXSIZE, SM_CXSMSIZE).
constexpr int kCaptionHeight = 19;
constexpr int kSmallCaptionHeight = 16;
constexpr int kCaptionButtonWidth = 18;
constexpr int kSmallCaptionButtonWidth = 12;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kScrollBarSize = 16;
constexpr int kEdge = 2;

struct FrameMetrics {
    int left = 0, top = 0, right = 0, bottom = 0;  // frame and edges around the client area
    int caption = 0;                               // below the top frame
    int menuBar = 0;                               // below the caption
    int vscroll = 0, hscroll = 0;                  // inside the frame, beside the client area
};

// The caption's height of a window with a caption: a tool window's is the small one.
int CaptionHeightOf(DWORD exStyle);

// MENU_BAR: a top-level window with a menu.
FrameMetrics FrameOf(DWORD style, DWORD exStyle, bool menuBar = false);
// The client area within a window of SIZE, relative to the window's top-left corner.
RECT ClientArea(DWORD style, DWORD exStyle, SIZE size, bool menuBar = false);

// The close box of a window of SIZE with a caption and a system menu, relative to the window's
// top-left corner: a button at the caption's right end, two pixels in, four lower than the bar.
RECT CloseBoxOf(DWORD style, DWORD exStyle, SIZE size, bool menuBar = false);

// Draws the frame, caption (ACTIVE or not) and scroll bars of a window of SIZE with TITLE, its
// top-left corner at device point AT of the context; a menu bar's place is left for its items.
// The scroll bars the styles show are drawn from BARS.
void DrawNonClient(gdi::DeviceContext& dc, POINT at, DWORD style, DWORD exStyle, SIZE size,
                   const std::string& title, bool active, bool menuBar = false,
                   const WindowScrollBars& bars = WindowScrollBars{});

}  // namespace nrv
