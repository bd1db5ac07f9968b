// frame_test.cpp - the sunken light-grey frame of the main window, as
// the application draws it (ui/paint.cpp), pixel by pixel on a canvas.
#include "gdi_fixture.h"
#include "vestrola.h"
#include "win16test.h"

#include <gtest/gtest.h>

namespace {

TEST(Draw3DFrameRecipe, EveryEdgeAndCornerPixel) {
  TESTCOUNTS before{};
  TestGetCounts(&before);
  Canvas c(24, 20);
  const int l = 3, t = 2, r = 19, b = 15;
  RECT rc;
  SetRect(&rc, l, t, r, b);
  Draw3DFrame(c.hdc(), &rc);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      uint32_t want = kBackdrop;
      if (x >= l && x < r && y >= t && y < b) {
        want = kLtGray;
        if (x == r - 1 && y >= t + 1)
          want = kWhite;
        if (y == b - 1 && x >= l + 1)
          want = kWhite;
        if (x == l || y == t)
          want = kDkGray;
      }
      ASSERT_EQ(c.At(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(c.At(l, t), kDkGray);
  EXPECT_EQ(c.At(r - 1, t), kDkGray);
  EXPECT_EQ(c.At(l, b - 1), kDkGray);
  EXPECT_EQ(c.At(r - 1, b - 1), kWhite);
  TESTCOUNTS counts{};
  TestGetCounts(&counts);
  EXPECT_EQ(counts.pens, before.pens); // the dark pen was deleted
}

} // namespace
