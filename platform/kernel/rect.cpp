// rect.cpp - the rectangle helpers on 16-bit RECTs. Right and bottom are
// exclusive; results wrap as 16-bit values would.
#include "win16.h"

#include <algorithm>

namespace {
// Keeps the low 16 bits and reads them as signed, so 32767 + 1 is stored as -32768.
int16_t W(int v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}
// The far edges are exclusive, so zero width or height is empty, and so is a rectangle whose edges
// have crossed.
bool Empty(const RECT &r) {
  return r.right <= r.left || r.bottom <= r.top;
}
} // namespace

void SetRect(LPRECT lprc, int left, int top, int right, int bottom) {
  if (!lprc)
    return;
  lprc->left   = W(left);
  lprc->top    = W(top);
  lprc->right  = W(right);
  lprc->bottom = W(bottom);
}

void SetRectEmpty(LPRECT lprc) {
  if (lprc)
    *lprc = RECT{0, 0, 0, 0};
}

void CopyRect(LPRECT lprcDst, LPCRECT lprcSrc) {
  if (lprcDst && lprcSrc)
    *lprcDst = *lprcSrc;
}

void InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc)
    return;
  // A positive dx or dy moves both sides outward, a negative one inward. Left 10 and right 20 with
  // dx -6 give 16 and 14, which is stored crossed and counts as empty.
  lprc->left   = W(lprc->left - dx);
  lprc->top    = W(lprc->top - dy);
  lprc->right  = W(lprc->right + dx);
  lprc->bottom = W(lprc->bottom + dy);
}

void OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc)
    return;
  lprc->left   = W(lprc->left + dx);
  lprc->top    = W(lprc->top + dy);
  lprc->right  = W(lprc->right + dx);
  lprc->bottom = W(lprc->bottom + dy);
}

BOOL PtInRect(LPCRECT lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right &&
                 pt.y >= lprc->top && pt.y < lprc->bottom
             ? TRUE
             : FALSE;
}

BOOL IntersectRect(LPRECT lprcDst, LPCRECT a, LPCRECT b) {
  if (!lprcDst)
    return FALSE;
  // Built in a local, so lprcDst may be the same rectangle as a or b. With a null input it stays
  // zero and takes the empty path below.
  RECT r{0, 0, 0, 0};
  if (a && b) {
    r = RECT{std::max(a->left, b->left), std::max(a->top, b->top),
             std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  }
  // Rectangles that only touch do not meet: 0..10 and 10..20 give left 10 and right 10.
  if (Empty(r)) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, LPCRECT a, LPCRECT b) {
  if (!lprcDst)
    return FALSE;
  bool ea = !a || Empty(*a), eb = !b || Empty(*b);
  if (ea && eb) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  // An empty input is left out altogether, since its coordinates would otherwise stretch the
  // result.
  if (ea) {
    *lprcDst = *b;
  } else if (eb) {
    *lprcDst = *a;
  } else {
    *lprcDst =
        RECT{std::min(a->left, b->left), std::min(a->top, b->top),
             std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL IsRectEmpty(LPCRECT lprc) {
  return !lprc || Empty(*lprc) ? TRUE : FALSE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a && b && a->left == b->left && a->top == b->top &&
                 a->right == b->right && a->bottom == b->bottom
             ? TRUE
             : FALSE;
}
