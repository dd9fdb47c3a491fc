// Rectangle arithmetic shared by the drawing code (right and bottom edges are exclusive).
#pragma once

#include <algorithm>

#include "platform/include/wintypes.h"

namespace nrv::gdi {

inline bool EmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return EmptyRect(r) ? RECT{0, 0, 0, 0} : r;
}

inline RECT Bounding(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

inline RECT Offset(RECT r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Whether the union of two rectangles is itself a rectangle.
inline bool UnionIsRect(const RECT& a, const RECT& b) {
    if (EmptyRect(a) || EmptyRect(b) || Contains(a, b) || Contains(b, a)) return true;
    bool sameColumns = a.left == b.left && a.right == b.right;
    bool sameRows = a.top == b.top && a.bottom == b.bottom;
    return (sameColumns && a.bottom >= b.top && b.bottom >= a.top) ||
           (sameRows && a.right >= b.left && b.right >= a.left);
}

}  // namespace nrv::gdi
