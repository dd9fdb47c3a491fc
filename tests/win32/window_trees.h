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

// One side of a comparison: a window's tree and its dialog font's height in pixels (the
// vertical base unit: pixels per 8 dialog units).
struct SideTree {
    const nlohmann::json& tree;
    double baseUnitY;
};

struct TreeDifference {
    std::string path;   // "#32770#0/Static#1000"
    std::string field;  // "text"
    nlohmann::json ours, wine;
    std::string Line() const;
};

// What differs between the two trees of one window. Positions and sizes down the window agree
// within one dialog unit (the rounding of either side); the frame's width and the caption's
// height are fields of their own.
std::vector<TreeDifference> TreeDifferences(const SideTree& ours, const SideTree& wine);

}  // namespace nrvtest
