#include "platform/user32/painting/nonclient.h"

#include "platform/gdi32/drawing.h"
#include "platform/gdi32/text_out.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/painting/edges.h"

namespace nrv {
namespace {

bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

int FrameWidth(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return kSizingFrame;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME) ||
        (!(style & WS_CHILD) && (style & DS_MODALFRAME)))
        return kDialogFrame;
    if (style & WS_BORDER) return 1;
    return 0;
}

// The close box of a caption: a raised button with the cross.
void DrawCloseBox(gdi::DeviceContext& dc, RECT box) {
    DrawEdgeOn(dc, box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    static const char* const kCross[] = {"11....11", ".11..11.", "..1111..", "...11...",
                                         "..1111..", ".11..11.", "11....11"};
    LONG x0 = box.left + (box.right - box.left - 8) / 2,
         y0 = box.top + (box.bottom - box.top - 7) / 2;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            if (kCross[y][x] == '1')
                gdi::FillDeviceRect(dc, RECT{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1},
                                    GetSysColor(COLOR_BTNTEXT));
}

void DrawArrowButton(gdi::DeviceContext& dc, RECT box, int direction) {
    DrawEdgeOn(dc, box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    LONG cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // A solid triangle four rows deep pointing up, down, left or right.
    for (int i = 0; i < 4; ++i) {
        switch (direction) {
            case 0:
                gdi::FillDeviceRect(dc, RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, ink);
                break;
            case 1:
                gdi::FillDeviceRect(dc, RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, ink);
                break;
            case 2:
                gdi::FillDeviceRect(dc, RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, ink);
                break;
            default:
                gdi::FillDeviceRect(dc, RECT{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}, ink);
                break;
        }
    }
}

// A caption that does not fit before the close box ends with "...", as much of it as fits
// before that.
std::string FittedCaption(const gdi::RealizedFont& font, const std::string& title, int width) {
    auto widthOf = [&](const std::string& text) {
        int w = 0;
        for (char c : text) w += font.Advance(static_cast<unsigned char>(c));
        return w;
    };
    if (widthOf(title) <= width) return title;
    std::string head = title;
    while (!head.empty() && widthOf(head + "...") > width) head.pop_back();
    return head + "...";
}

// The track of a scroll bar: the era's checkerboard of button face and highlight.
void DrawTrack(gdi::DeviceContext& dc, RECT r) {
    gdi::DitherDeviceRect(dc, r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace

FrameMetrics FrameOf(DWORD style, DWORD exStyle, bool menuBar) {
    FrameMetrics m;
    if (menuBar) m.menuBar = kMenuBarHeight;
    int frame = FrameWidth(style, exStyle);
    if (exStyle & WS_EX_CLIENTEDGE) frame += kEdge;
    if (exStyle & WS_EX_STATICEDGE) frame += 1;
    m.left = m.top = m.right = m.bottom = frame;
    if (HasCaption(style)) m.caption = kCaptionHeight;
    if (style & WS_VSCROLL) m.vscroll = kScrollBarSize;
    if (style & WS_HSCROLL) m.hscroll = kScrollBarSize;
    return m;
}

RECT ClientArea(DWORD style, DWORD exStyle, SIZE size, bool menuBar) {
    FrameMetrics m = FrameOf(style, exStyle, menuBar);
    RECT r{m.left, m.top + m.caption + m.menuBar, size.cx - m.right - m.vscroll,
           size.cy - m.bottom - m.hscroll};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void DrawNonClient(gdi::DeviceContext& dc, POINT at, DWORD style, DWORD exStyle, SIZE size,
                   const std::string& title, bool active, bool menuBar) {
    RECT r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    int frame = FrameWidth(style, exStyle);
    if (frame == 1) {
        FrameDeviceRect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else if (frame > 1) {
        DrawEdgeOn(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int i = 2; i < frame; ++i) {
            FrameDeviceRect(dc, r, GetSysColor(COLOR_BTNFACE));
            r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    }
    if (exStyle & WS_EX_STATICEDGE) DrawEdgeOn(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdgeOn(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (HasCaption(style)) {
        RECT bar{r.left, r.top, r.right, r.top + kCaptionHeight - 1};
        gdi::FillDeviceRect(dc, bar,
                            GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        gdi::FillDeviceRect(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1},
                            GetSysColor(COLOR_BTNFACE));
        HGDIOBJ savedFont = dc.state.font;
        static HFONT captionFont = [] {
            LOGFONT lf = gdi::PointFont("MS Sans Serif", 8, FW_BOLD);
            return CreateFontIndirect(&lf);
        }();
        dc.state.font = reinterpret_cast<HGDIOBJ>(captionFont);
        gdi::DcState saved = dc.state;
        dc.state.bkMode = TRANSPARENT;
        dc.state.textColor = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        RECT textClip{bar.left + 2, bar.top, bar.right - (style & WS_SYSMENU ? 20 : 2), bar.bottom};
        dc.state.clip = textClip;
        auto font = gdi::SelectedFont(dc);
        int cellHeight = font->metrics.tmHeight;
        std::string shown = FittedCaption(*font, title, textClip.right - textClip.left - 2);
        gdi::DrawTextRun(dc, POINT{bar.left + 2, bar.top + (bar.bottom - bar.top - cellHeight) / 2},
                         shown.data(), static_cast<int>(shown.size()));
        dc.state = saved;
        dc.state.font = savedFont;
        if (style & WS_SYSMENU)
            DrawCloseBox(dc, RECT{bar.right - 18, bar.top + 2, bar.right - 2, bar.top + 16});
        r.top += kCaptionHeight;
    }
    if (menuBar) r.top += kMenuBarHeight;
    if (style & WS_VSCROLL) {
        RECT bar{r.right - kScrollBarSize, r.top, r.right,
                 r.bottom - (style & WS_HSCROLL ? kScrollBarSize : 0)};
        DrawArrowButton(dc, RECT{bar.left, bar.top, bar.right, bar.top + kScrollBarSize}, 0);
        DrawArrowButton(dc, RECT{bar.left, bar.bottom - kScrollBarSize, bar.right, bar.bottom}, 1);
        DrawTrack(dc,
                  RECT{bar.left, bar.top + kScrollBarSize, bar.right, bar.bottom - kScrollBarSize});
    }
    if (style & WS_HSCROLL) {
        RECT bar{r.left, r.bottom - kScrollBarSize,
                 r.right - (style & WS_VSCROLL ? kScrollBarSize : 0), r.bottom};
        DrawArrowButton(dc, RECT{bar.left, bar.top, bar.left + kScrollBarSize, bar.bottom}, 2);
        DrawArrowButton(dc, RECT{bar.right - kScrollBarSize, bar.top, bar.right, bar.bottom}, 3);
        DrawTrack(dc,
                  RECT{bar.left + kScrollBarSize, bar.top, bar.right - kScrollBarSize, bar.bottom});
        if (style & WS_VSCROLL)
            gdi::FillDeviceRect(dc,
                                RECT{bar.right, bar.top, bar.right + kScrollBarSize, bar.bottom},
                                GetSysColor(COLOR_BTNFACE));
    }
}

}  // namespace nrv
