// What a window keeps of its two scroll bars: range, page, position, the position the thumb is
// dragged to, and which arrows are disabled. Shown or hidden is the window's WS_VSCROLL and
// WS_HSCROLL.
#pragma once

#include "platform/include/scroll_bars.h"

namespace nrv {

struct ScrollBarState {
    int min = 0, max = 100;  // a new window's bars run from 0 to 100, as Windows' do
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;  // while the thumb is dragged, where it is
    bool tracking = false;
    UINT disabledArrows = ESB_ENABLE_BOTH;
};

struct WindowScrollBars {
    ScrollBarState vert, horz;
    ScrollBarState& Of(int bar) { return bar == SB_HORZ ? horz : vert; }
    const ScrollBarState& Of(int bar) const { return bar == SB_HORZ ? horz : vert; }
};

}  // namespace nrv
