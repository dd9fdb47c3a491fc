#include "tests/win32/window_trees.h"

#include <cmath>
#include <cstdlib>

#include "tests/support/running_agent.h"

namespace nrvtest {
namespace {

using nlohmann::json;

int Width(const json& r) {
    return r[2].get<int>() - r[0].get<int>();
}
int Height(const json& r) {
    return r[3].get<int>() - r[1].get<int>();
}

// The frame, the caption and the screen position of the client area of a top-level window, from
// its window and client rectangles: the frame is as wide at the bottom as at the sides.
struct Outline {
    int frame, caption, clientLeft, clientTop;
};

Outline OutlineOf(const json& topLevel) {
    const json& r = topLevel["rect"];
    const json& c = topLevel["client"];
    const int frame = (Width(r) - Width(c)) / 2;
    const int caption = Height(r) - Height(c) - 2 * frame;
    return {frame, caption, r[0].get<int>() + frame, r[3].get<int>() - frame - Height(c)};
}

struct Side {
    const json& node;
    const Outline& outline;
    double baseY;
    int scrollBarWidth;
    int DialogUnitsDown(int pixels) const {
        return static_cast<int>(std::lround(pixels * 8 / baseY));
    }
    // The rectangle from the client area's top left: across in pixels, down in dialog units.
    json Place(const json& r) const {
        return json::array({r[0].get<int>() - outline.clientLeft,
                            DialogUnitsDown(r[1].get<int>() - outline.clientTop),
                            r[2].get<int>() - outline.clientLeft,
                            DialogUnitsDown(r[3].get<int>() - outline.clientTop)});
    }
};

// Two placed rectangles agree to the pixel across (the two dialog fonts have the same width) and
// within a dialog unit down, where each side's pixels are rounded from its own font's height.
bool Agree(const json& a, const json& b) {
    for (int i = 0; i < 4; ++i) {
        const int slack = i % 2 == 0 ? 0 : 1;
        if (std::abs(a[i].get<int>() - b[i].get<int>()) > slack) return false;
    }
    return true;
}

// An icon static takes its icon's size in pixels on both sides, whatever the font.
bool IsIconStatic(const json& node) {
    constexpr unsigned kStaticTypeMask = 0x1F, kIcon = 0x03;
    return node.value("class", "") == "Static" &&
           (std::stoul(node.value("style", "0"), nullptr, 16) & kStaticTypeMask) == kIcon;
}

std::string Name(const json& node) {
    return node.value("class", "") + "#" + std::to_string(node.value("id", 0));
}

// The top-level window's own place is its frame and caption, compared apart.
void Compare(const Side& ours, const Side& wine, const std::string& path, bool topLevel,
             std::vector<TreeDifference>& out) {
    auto differ = [&](const char* field, const json& a, const json& b) {
        if (a != b) out.push_back({path, field, a, b});
    };
    for (const char* field : {"class", "id", "text", "style", "exStyle", "visible", "enabled"})
        differ(field, ours.node.value(field, json()), wine.node.value(field, json()));
    if (!topLevel) {
        const json a = ours.Place(ours.node["rect"]), b = wine.Place(wine.node["rect"]);
        const bool inPixels = IsIconStatic(ours.node) && IsIconStatic(wine.node);
        if (inPixels ? Width(ours.node["rect"]) != Width(wine.node["rect"]) ||
                           Height(ours.node["rect"]) != Height(wine.node["rect"])
                     : !Agree(a, b))
            out.push_back({path, "rect", a, b});
    }
    // The client area: as wide but for the scroll bars' widths, as high within one dialog unit.
    const json& ac = ours.node["client"];
    const json& bc = wine.node["client"];
    constexpr unsigned long kVerticalBar = 0x00200000;  // WS_VSCROLL
    const bool barred = (std::stoul(ours.node.value("style", "0"), nullptr, 16) & kVerticalBar) &&
                        (std::stoul(wine.node.value("style", "0"), nullptr, 16) & kVerticalBar);
    const int narrower = barred ? wine.scrollBarWidth - ours.scrollBarWidth : 0;
    if (Width(ac) - Width(bc) != narrower ||
        std::abs(ours.DialogUnitsDown(Height(ac)) - wine.DialogUnitsDown(Height(bc))) > 1)
        out.push_back({path, "client", ac, bc});
    const json& ourChildren = ours.node["children"];
    const json& wineChildren = wine.node["children"];
    differ("children", ourChildren.size(), wineChildren.size());
    for (std::size_t i = 0; i < ourChildren.size() && i < wineChildren.size(); ++i)
        Compare({ourChildren[i], ours.outline, ours.baseY, ours.scrollBarWidth},
                {wineChildren[i], wine.outline, wine.baseY, wine.scrollBarWidth},
                path + "/" + Name(ourChildren[i]), false, out);
}

}  // namespace

std::string TreeDifference::Line() const {
    return path + " " + field + ": " + ours.dump() + " | " + wine.dump();
}

std::vector<json> VisibleWindows(const std::string& text, const std::string& title) {
    std::vector<json> found;
    for (const json& line : JsonLines(text)) {
        const json& w = line["window"];
        if (w.value("text", "") == title && w.value("visible", false)) found.push_back(w);
    }
    return found;
}

std::vector<TreeDifference> TreeDifferences(const SideTree& ours, const SideTree& wine) {
    std::vector<TreeDifference> out;
    const Outline a = OutlineOf(ours.tree), b = OutlineOf(wine.tree);
    const std::string path = Name(ours.tree);
    if (a.frame != b.frame) out.push_back({path, "frame", a.frame, b.frame});
    if (a.caption != b.caption) out.push_back({path, "caption", a.caption, b.caption});
    Compare({ours.tree, a, ours.baseUnitY, ours.scrollBarWidth},
            {wine.tree, b, wine.baseUnitY, wine.scrollBarWidth}, path, true, out);
    return out;
}

}  // namespace nrvtest
