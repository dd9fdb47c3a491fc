// Window trees as `nrvmachine windows --tree --json` and NRVINSP.EXE print them, made
// comparable: positions from the top-level window's client area, across in pixels and down in
// dialog units (the two sides' dialog fonts differ in height, docs/win32.md), and the differences
// of two trees as lines that name the control and the field.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nrvtest {

// The visible top-level windows titled TITLE of the JSON lines TEXT.
std::vector<nlohmann::json> VisibleWindows(const std::string& text, const std::string& title);

// One side of a comparison: a window's tree, its dialog font's height in pixels (the vertical
// base unit: pixels per 8 dialog units) and the width of its vertical scroll bars.
struct SideTree {
    const nlohmann::json& tree;
    double baseUnitY;
    int scrollBarWidth;
};

struct TreeDifference {
    std::string path;   // "#32770#0/Static#1000"
    std::string field;  // "text"
    nlohmann::json ours, wine;
    std::string Line() const;
};

// What differs between the two trees of one window. Positions and sizes across agree to the
// pixel, down within one dialog unit (the rounding of either side's font height); a client area
// beside a vertical scroll bar is narrower by what that side's bar is wider. The frame's width
// and the caption's height are fields of their own.
std::vector<TreeDifference> TreeDifferences(const SideTree& ours, const SideTree& wine);

}  // namespace nrvtest
