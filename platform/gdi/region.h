// region.h - a set of pixels as disjoint rectangles.
//
// Used for update regions and DC clipping. Coordinates are plain ints
// (right and bottom exclusive); callers convert from the 16-bit RECT.
#pragma once

#include <algorithm>
#include <vector>

namespace win16 {

// Keeps an area as a list of non-overlapping, non-empty rectangles and does set arithmetic on it.
// Union and Subtract both cut rectangles with SubtractInto, which splits what remains around the
// overlap, while Intersect keeps only the pairwise overlaps. Since empty rectangles never enter
// the list, an empty list is the whole test for an empty region. Neighbouring pieces are not
// merged, so one area can be held as different lists.
struct IRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  IRect Intersect(const IRect &o) const {
    IRect r{std::max(left, o.left), std::max(top, o.top),
            std::min(right, o.right), std::min(bottom, o.bottom)};
    // Rectangles that miss each other give the all-zero rectangle, not one with its edges crossed.
    return r.Empty() ? IRect{} : r;
  }
  IRect Offset(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  bool operator==(const IRect &o) const {
    return left == o.left && top == o.top && right == o.right &&
           bottom == o.bottom;
  }
};

class Region {
public:
  Region() = default;
  explicit Region(const IRect &r) {
    if (!r.Empty())
      rects_.push_back(r);
  }

  bool Empty() const { return rects_.empty(); }
  const std::vector<IRect> &Rects() const { return rects_; }
  void Clear() { rects_.clear(); }

  IRect Bounds() const {
    if (rects_.empty())
      return {};
    // Starting from a default IRect would stretch the box to the origin: {5,5,8,8} alone would
    // give {0,0,8,8}.
    IRect b = rects_[0];
    for (const IRect &r : rects_) {
      b.left   = std::min(b.left, r.left);
      b.top    = std::min(b.top, r.top);
      b.right  = std::max(b.right, r.right);
      b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
  }

  bool Contains(int x, int y) const {
    for (const IRect &r : rects_)
      if (r.Contains(x, y))
        return true;
    return false;
  }

  // Adds r; the pieces already covered are not added twice, so the
  // rectangles stay disjoint.
  void Union(const IRect &r) {
    // An empty rectangle overlaps nothing, so it would pass through the loop uncut and be stored,
    // and Empty() would then be wrong.
    if (r.Empty())
      return;
    std::vector<IRect> pieces{r};
    for (const IRect &have : rects_) {
      std::vector<IRect> next;
      for (const IRect &p : pieces)
        SubtractInto(p, have, next);
      pieces.swap(next);
      if (pieces.empty())
        return;
    }
    // What is left lies outside every old rectangle; adding it only now leaves rects_ unchanged
    // while the loop walks it.
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  }
  void Union(const Region &o) {
    for (const IRect &r : o.rects_)
      Union(r);
  }

  void Subtract(const IRect &r) {
    if (r.Empty())
      return;
    std::vector<IRect> next;
    for (const IRect &have : rects_)
      SubtractInto(have, r, next);
    rects_.swap(next);
  }
  void Subtract(const Region &o) {
    for (const IRect &r : o.rects_)
      Subtract(r);
  }

  void Intersect(const IRect &r) {
    std::vector<IRect> next;
    for (const IRect &have : rects_) {
      IRect i = have.Intersect(r);
      if (!i.Empty())
        next.push_back(i);
    }
    rects_.swap(next);
  }
  void Intersect(const Region &o) {
    std::vector<IRect> next;
    // Both lists are disjoint, so their pairwise overlaps are too and can be appended without
    // Union.
    for (const IRect &a : rects_)
      for (const IRect &b : o.rects_) {
        IRect i = a.Intersect(b);
        if (!i.Empty())
          next.push_back(i);
      }
    rects_.swap(next);
  }

  void Offset(int dx, int dy) {
    for (IRect &r : rects_)
      r = r.Offset(dx, dy);
  }

private:
  // Appends the parts of a that lie outside b.
  static void SubtractInto(const IRect &a, const IRect &b,
                           std::vector<IRect> &out) {
    IRect i = a.Intersect(b);
    if (i.Empty()) {
      out.push_back(a);
      return;
    }
    // Full-width bands above and below the overlap come first, then side pieces of the overlap's
    // height, so no corner is stored twice. Cutting {3,3,6,6} from {0,0,10,10} gives {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (a.top < i.top)
      out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
      out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
      out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
      out.push_back({i.right, i.top, a.right, i.bottom});
  }

  std::vector<IRect> rects_;
};

} // namespace win16
