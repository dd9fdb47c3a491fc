// Rectangle helpers of the window system.
#include "platform/gdi32/rects.h"
#include "platform/include/winuser_draw.h"

// The edges are stored as given, without swapping, so a right edge smaller than the left one stays
// that way.
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) {
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    *lprc = nrv::gdi::Offset(*lprc, dx, dy);
    return TRUE;
}

// Negative amounts shrink the rectangle and nothing stops at zero: -3 on the edges 0 and 4 gives 3
// and 1, which are crossed.
BOOL InflateRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    *lprc = RECT{lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
    return TRUE;
}

// With valid pointers the destination is written even when the two do not overlap; FALSE then says
// that the result is empty.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    *lprcDst = nrv::gdi::Intersect(*lprcSrc1, *lprcSrc2);
    return nrv::gdi::EmptyRect(*lprcDst) ? FALSE : TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    // An empty rectangle must not count, or its position would stretch the result: 0, 0, 0, 0
    // joined with 10, 10, 20, 20 gives the second unchanged, not one that starts at the origin.
    bool empty1 = nrv::gdi::EmptyRect(*lprcSrc1), empty2 = nrv::gdi::EmptyRect(*lprcSrc2);
    if (empty1 && empty2) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *lprcDst = empty1 ? *lprcSrc2 : empty2 ? *lprcSrc1 : nrv::gdi::Bounding(*lprcSrc1, *lprcSrc2);
    return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* lprc) {
    return !lprc || nrv::gdi::EmptyRect(*lprc) ? TRUE : FALSE;
}

// Compares edges, not areas, so two empty rectangles at different places are unequal. Two null
// pointers are not equal either.
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) {
    if (!lprc1 || !lprc2) return FALSE;
    return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
                   lprc1->bottom == lprc2->bottom
               ? TRUE
               : FALSE;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: 0, 0, 10, 10
// holds the point 9, 9 but not 10, 10. Rectangles that share an edge therefore never both claim a
// point, and an empty one holds none.
BOOL PtInRect(const RECT* lprc, POINT pt) {
    if (!lprc) return FALSE;
    return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
               ? TRUE
               : FALSE;
}
