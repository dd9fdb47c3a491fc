/*
 * Works out how much of a window its frame, edges, caption, menu bar and scroll bars take, and
 * paints them, leaving the menu bar's place free. FrameOf turns the styles into thicknesses, from
 * which ClientArea and CloseBoxOf derive rectangles relative to the window's corner. DrawNonClient
 * paints from the outside inwards, shrinking one rectangle layer by layer, so the layers it draws
 * must add up to what FrameOf reports. The scroll bars come last, placed by the same client area.
 * The caption font is made once and kept between calls.
 */
#include "platform/user32/painting/nonclient.h"

#include <string>
#include <vector>

#include "platform/gdi32/drawing.h"
#include "platform/gdi32/text_out.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/painting/edges.h"
#include "platform/user32/windows/scroll_bars.h"

namespace nrv {
namespace {

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and both must be set. A test for non-zero
// would take a window with a plain border for one with a caption.
bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The widest frame wins, so the order of the tests matters: WS_THICKFRAME with WS_BORDER gives 4,
// not 1. A caption's bits include WS_DLGFRAME, so a captioned window without a sizing frame gets
// 3. DS_MODALFRAME is tested only on windows that are not children, because a control uses the
// same low bit for a style of its own class.
int FrameWidth(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return kSizingFrame;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME) ||
        (!(style & WS_CHILD) && (style & DS_MODALFRAME)))
        return kDialogFrame;
    if (style & WS_BORDER) return 1;
    return 0;
}

// The close box of a caption: a raised button with the cross, a smaller one on a small caption.
void DrawCloseBox(gdi::DeviceContext& dc, RECT box, bool small) {
    DrawEdgeOn(dc, box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    static const std::vector<std::string> kCross = {"11....11", ".11..11.", "..1111..", "...11...",
                                                    "..1111..", ".11..11.", "11....11"};
    static const std::vector<std::string> kSmallCross = {"11...11", ".11.11.", "..111..", ".11.11.",
                                                         "11...11"};
    const std::vector<std::string>& cross = small ? kSmallCross : kCross;
    const auto w = static_cast<LONG>(cross[0].size()), h = static_cast<LONG>(cross.size());
    // Centres the cross. A normal button is 16 by 14 and its cross 8 by 7, so it starts 4 pixels
    // in and 3 down; a small one is 10 by 11 with a cross of 7 by 5, which starts 1 in and 3 down.
    LONG x0 = box.left + (box.right - box.left - w) / 2,
         y0 = box.top + (box.bottom - box.top - h) / 2;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            if (cross[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1')
                gdi::FillDeviceRect(dc, RECT{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1},
                                    GetSysColor(COLOR_BTNTEXT));
}

// A caption that does not fit before the close box ends with "...", as much of it as fits
// before that.
std::string FittedCaption(const gdi::RealizedFont& font, const std::string& title, int width) {
    auto widthOf = [&](const std::string& text) {
        int w = 0;
        // The cast keeps characters above 127 from becoming negative codes where char is signed.
        for (char c : text) w += font.Advance(static_cast<unsigned char>(c));
        return w;
    };
    if (widthOf(title) <= width) return title;
    // Characters go from the end until the rest and the dots fit. With every character 6 wide and
    // a width of 40, three characters and the dots remain, 36 in all. If not even the dots fit,
    // they are still returned, and the clip set in DrawNonClient cuts them.
    std::string head = title;
    while (!head.empty() && widthOf(head + "...") > width) head.pop_back();
    return head + "...";
}

}  // namespace

int CaptionHeightOf(DWORD exStyle) {
    return (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaptionHeight : kCaptionHeight;
}

// The edges add to the frame on all four sides: a sizing frame with WS_EX_CLIENTEDGE is 4 + 2 = 6
// pixels. Caption, menu bar and scroll bars are kept apart, since each takes room on one side
// only.
FrameMetrics FrameOf(DWORD style, DWORD exStyle, bool menuBar) {
    FrameMetrics m;
    if (menuBar) m.menuBar = kMenuBarHeight;
    int frame = FrameWidth(style, exStyle);
    if (exStyle & WS_EX_CLIENTEDGE) frame += kEdge;
    if (exStyle & WS_EX_STATICEDGE) frame += 1;
    m.left = m.top = m.right = m.bottom = frame;
    if (HasCaption(style)) m.caption = CaptionHeightOf(exStyle);
    if (style & WS_VSCROLL) m.vscroll = kScrollBarSize;
    if (style & WS_HSCROLL) m.hscroll = kScrollBarSize;
    return m;
}

// For a 200 by 100 window with a sizing frame and a normal caption, but no menu or scroll bars,
// this gives left 4, top 4 + 19 = 23, right 196 and bottom 96.
RECT ClientArea(DWORD style, DWORD exStyle, SIZE size, bool menuBar) {
    FrameMetrics m = FrameOf(style, exStyle, menuBar);
    RECT r{m.left, m.top + m.caption + m.menuBar, size.cx - m.right - m.vscroll,
           size.cy - m.bottom - m.hscroll};
    // A window too small for its own frame gets an empty client area, never one with a negative
    // width or height.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Needs a style with a caption; otherwise the bottom lies above the top. In the bottom edge, the 1
// is the line under the caption and the 2 the margin. A 200 wide window with a sizing frame and a
// normal caption gives 178, 6, 194, 20.
RECT CloseBoxOf(DWORD style, DWORD exStyle, SIZE size, bool menuBar) {
    FrameMetrics m = FrameOf(style, exStyle, menuBar);
    const bool small = (exStyle & WS_EX_TOOLWINDOW) != 0;
    const int width = (small ? kSmallCaptionButtonWidth : kCaptionButtonWidth) - 2;
    const int right = size.cx - m.right - 2;
    return RECT{right - width, m.top + 2, right, m.top + m.caption - 1 - 2};
}

void DrawNonClient(gdi::DeviceContext& dc, POINT at, DWORD style, DWORD exStyle, SIZE size,
                   const std::string& title, bool active, bool menuBar,
                   const WindowScrollBars& bars) {
    RECT r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    // The bare frame is wanted here, not FrameOf's sum, because the edges are drawn as layers of
    // their own further down.
    int frame = FrameWidth(style, exStyle);
    if (frame == 1) {
        FrameDeviceRect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else if (frame > 1) {
        DrawEdgeOn(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge has already used two pixels and BF_ADJUST has moved r inside them, so
        // the count starts at 2: a sizing frame gets two more lines, a dialog frame one.
        for (int i = 2; i < frame; ++i) {
            FrameDeviceRect(dc, r, GetSysColor(COLOR_BTNFACE));
            r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    }
    // BF_ADJUST moves r in by the 1 and 2 pixels that FrameOf counts for these edges, so the
    // caption starts where CloseBoxOf expects it.
    if (exStyle & WS_EX_STATICEDGE) DrawEdgeOn(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdgeOn(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (HasCaption(style)) {
        // The bar leaves out the last row of the caption's height, which is filled separately as
        // the line below it: 18 rows and 1 for a normal caption.
        RECT bar{r.left, r.top, r.right, r.top + CaptionHeightOf(exStyle) - 1};
        gdi::FillDeviceRect(dc, bar,
                            GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        gdi::FillDeviceRect(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1},
                            GetSysColor(COLOR_BTNFACE));
        // Taken before the caption font goes in. The copy of the whole state below is made after
        // that, so restoring the copy alone would leave the caption font selected.
        HGDIOBJ savedFont = dc.state.font;
        static HFONT captionFont = [] {
            LOGFONT lf = gdi::PointFont("MS Sans Serif", 8, FW_BOLD);
            return CreateFontIndirect(&lf);
        }();
        dc.state.font = reinterpret_cast<HGDIOBJ>(captionFont);
        gdi::DcState saved = dc.state;
        dc.state.bkMode = TRANSPARENT;
        dc.state.textColor = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        RECT box = CloseBoxOf(style, exStyle, size, menuBar);
        // CloseBoxOf answers relative to the window, while the drawing here is in device
        // coordinates.
        OffsetRect(&box, at.x, at.y);
        // With a system menu the text ends two pixels before the close box, otherwise two before
        // the end of the bar.
        RECT textClip{bar.left + 2, bar.top, (style & WS_SYSMENU) ? box.left - 2 : bar.right - 2,
                      bar.bottom};
        dc.state.clip = textClip;
        auto font = gdi::SelectedFont(dc);
        int cellHeight = font->metrics.tmHeight;
        std::string shown = FittedCaption(*font, title, textClip.right - textClip.left - 2);
        // Centres the character cell in the bar: a cell 13 high in 18 rows starts 2 down.
        gdi::DrawTextRun(dc, POINT{bar.left + 2, bar.top + (bar.bottom - bar.top - cellHeight) / 2},
                         shown.data(), static_cast<int>(shown.size()));
        // The state goes back before the close box is drawn, because the text's clip ends short of
        // the box.
        dc.state = saved;
        dc.state.font = savedFont;
        if (style & WS_SYSMENU) DrawCloseBox(dc, box, (exStyle & WS_EX_TOOLWINDOW) != 0);
    }
    DrawScrollBars(dc, at, style, ClientArea(style, exStyle, size, menuBar), bars);
}

}  // namespace nrv
