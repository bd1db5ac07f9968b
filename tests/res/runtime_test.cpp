// runtime_test.cpp - the tables compiled from res_test.rc as the program
// sees them: dialog templates, lookup by name, LoadBitmap and LoadIcon.

#include "gdiobj/gdiobj.h"
#include "resources.h"
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win16;

namespace {

// Checks the compiled resource tables from two sides: directly, through FindDialogTemplate and
// FindImageResource, and through the Load functions, whose handles are turned back into objects
// with FindGdiObjectAs. Ownership differs between the loaders, and the tests rely on it: each
// LoadBitmap makes a bitmap that the caller deletes, while icons and cursors are shared and
// outlive DeleteObject. An instance of 0 asks for the system's resources, and kInstance for the
// program's. The expected values mirror res_test.rc, so a change to that script has to be repeated
// here.
const HINSTANCE kInstance = 1;

// The id is signed, so that -1 and -7 compare as written.
struct ExpectedControl {
  const char *text;
  int16_t id;
  const char *className;
  uint32_t style;
  int16_t x, y, cx, cy;
};

TEST(ResourceDialog, MainTemplateFieldsAndControlsInOrder) {
  const DialogTemplate *d = FindDialogTemplate("Main");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "Main");
  EXPECT_EQ(d->style, 0x80CA00C0u);
  EXPECT_EQ(d->x, 10);
  EXPECT_EQ(d->y, -5);
  EXPECT_EQ(d->cx, 204);
  EXPECT_EQ(d->cy, 138);
  EXPECT_STREQ(d->className, "Vestrola");
  EXPECT_STREQ(d->caption, "Say \"hi\"\tand \"bye\"\\");
  EXPECT_EQ(d->pointSize, 8);
  EXPECT_STREQ(d->faceName, "Helv");
  EXPECT_STREQ(d->menu, "#7"); // a #defined number names the menu

  // Order matters, since row i is compared with control i. The ids 108 and 110 are IDC_FIRST and
  // IDC_SECOND (108 + 2) of the shared header. The literal with the umlaut is split before its
  // last letter because a hex escape takes all the hex digits that follow, and "e" is one. In the
  // "Short" row, 0x50020000 without WS_GROUP (0x00020000) leaves 0x50000000. The EDIT row lacks
  // 0x10000000, so it is a control without WS_VISIBLE.
  const ExpectedControl expected[] = {
      {"Select Bitmap", 108, "BUTTON", 0x50030000u, 128, 10, 68, 14},
      {"", -1, "STATIC", 0x50020000u, 128, 32, 68, 8},
      // WS_CHILD | WS_VISIBLE come with every control
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       35, "BUTTON", 0x50020004u, 1, 2, 3, 4},
      // LTEXT brings SS_LEFT | WS_GROUP; NOT takes WS_GROUP away again
      {"Short\nform", 110, "STATIC", 0x50000000u, 5, 6, 7, 8},
      {"OK", IDOK, "BUTTON", 0x50010001u, 70, 128, 48, 14},
      {"", -7, "EDIT", 0x40800000u, 0, 0, 10, 10},
  };
  const int count = (int)(sizeof expected / sizeof expected[0]);
  // Must stop the test on a mismatch, or the loop could read past the last control.
  ASSERT_EQ(d->controlCount, count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const ControlTemplate &c = d->controls[i];
    const ExpectedControl &e = expected[i];
    EXPECT_STREQ(c.text, e.text);
    EXPECT_EQ(c.id, e.id);
    EXPECT_STREQ(c.className, e.className);
    EXPECT_EQ(c.style, e.style);
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.cx, e.cx);
    EXPECT_EQ(c.cy, e.cy);
  }
}

TEST(ResourceDialog, TemplateWithoutOptionsGetsTheDefaults) {
  const DialogTemplate *d = FindDialogTemplate("about box");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->style, (uint32_t)(WS_POPUP | WS_BORDER | WS_SYSMENU));
  // EXPECT_STREQ tells a null pointer from an empty string, so texts left out of the script must
  // still be valid empty strings.
  EXPECT_STREQ(d->caption, "");
  EXPECT_STREQ(d->className, "");
  EXPECT_STREQ(d->menu, "");
  EXPECT_EQ(d->pointSize, 0);
  EXPECT_STREQ(d->faceName, "");
  EXPECT_EQ(d->controlCount, 0);

  // CAPTION alone brings the caption bar.
  const DialogTemplate *n = FindDialogTemplate(MAKEINTRESOURCE(300));
  ASSERT_NE(n, nullptr);
  // WS_CAPTION already contains the WS_BORDER bit, so a caption adds just one new bit to the
  // default style.
  EXPECT_EQ(n->style,
            (uint32_t)(WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION));
}

// A number and its "#" spelling reach the same entry: MAKEINTRESOURCE(102) and "#102" both find
// the stored name "#102". "Mai" and "Main " show that the whole name must match, not a prefix or a
// trimmed form.
TEST(ResourceLookup, NamesMatchWithoutRegardToCase) {
  struct Case {
    LPCSTR name;
    const char *found; // stored name, or nullptr when there is none
  } cases[] = {
      {"Main", "Main"},
      {"MAIN", "Main"},
      {"mAiN", "Main"},
      {"ABOUT BOX", "About Box"},
      {MAKEINTRESOURCE(102), "#102"},
      {"#102", "#102"},
      {MAKEINTRESOURCE(300), "#300"}, // IDD_NUMBERED from the header
      {"Mai", nullptr},
      {"Main ", nullptr},
      {MAKEINTRESOURCE(103), nullptr},
      {"BACKGROUND", nullptr}, // a bitmap, not a dialog
      {nullptr, nullptr},
  };
  for (const Case &c : cases) {
    // A numeric name is an integer inside a pointer and must not be read as text. The null row
    // counts as numeric too and is labelled "#0", so std::string is not built from null.
    SCOPED_TRACE(IS_INTRESOURCE(c.name) ? "#" + std::to_string(LOWORD(c.name))
                                        : std::string(c.name));
    const DialogTemplate *d = FindDialogTemplate(c.name);
    if (c.found) {
      ASSERT_NE(d, nullptr);
      EXPECT_STREQ(d->name, c.found);
    } else {
      EXPECT_EQ(d, nullptr);
    }
  }
}

// The key is the name together with the kind: "tile" is an icon and a bitmap at once, as two
// separate entries.
TEST(ResourceLookup, ImagesAreFoundByNameAndKind) {
  const ImageResource *icon = FindImageResource("tile", WIN16_RES_ICON);
  const ImageResource *bmp  = FindImageResource("TILE", WIN16_RES_BITMAP);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(bmp, nullptr);
  EXPECT_NE(icon, bmp);
  EXPECT_EQ(icon->kind, WIN16_RES_ICON);
  EXPECT_EQ(bmp->kind, WIN16_RES_BITMAP);
  EXPECT_EQ(FindImageResource("Background", WIN16_RES_ICON), nullptr);
  EXPECT_EQ(FindImageResource("Pointer", WIN16_RES_ICON), nullptr);
  EXPECT_NE(FindImageResource("pointer", WIN16_RES_CURSOR), nullptr);
  EXPECT_EQ(FindImageResource(nullptr, WIN16_RES_BITMAP), nullptr);
}

TEST(ResourceBitmap, BackgroundPatternPixelsAndColourTable) {
  const ImageResource *res = FindImageResource("Background", WIN16_RES_BITMAP);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->bitCount, 4);
  ASSERT_EQ(res->colorCount, 16);
  // 192 is 0xC0, so entries 7 and 15 are the grey and white that the pixel loop expects. Their
  // channels are equal and could not reveal red and blue swapped; entry 1 can.
  EXPECT_EQ(res->colors[7].rgbRed, 192);
  EXPECT_EQ(res->colors[7].rgbGreen, 192);
  EXPECT_EQ(res->colors[7].rgbBlue, 192);
  EXPECT_EQ(res->colors[15].rgbRed, 255);
  EXPECT_EQ(res->colors[15].rgbGreen, 255);
  EXPECT_EQ(res->colors[15].rgbBlue, 255);
  EXPECT_EQ(res->colors[1].rgbRed, 0x80); // RRGGBB: red comes first
  EXPECT_EQ(res->colors[1].rgbBlue, 0);

  HBITMAP h = LoadBitmap(kInstance, "background");
  ASSERT_NE(h, 0);
  BitmapObject *b = FindGdiObjectAs<BitmapObject>(h, OBJ_BITMAP);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 8);
  EXPECT_EQ(b->height, 8);
  EXPECT_EQ(b->bitsPixel, 4);
  ASSERT_EQ(b->pixels.size(), 64u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Pixels are stored row by row, y * 8 + x. Only points with both coordinates odd are white:
      // (3, 1) is white, (2, 1) is grey, which makes 16 white pixels out of 64.
      uint32_t want = (x & 1) && (y & 1) ? 0xFFFFFFu : 0xC0C0C0u;
      EXPECT_EQ(b->pixels[y * 8 + x], want) << "x " << x << " y " << y;
    }
  EXPECT_TRUE(DeleteObject(h));
}

TEST(ResourceBitmap, EachLoadIsANewBitmapThatTheCallerDeletes) {
  TESTCOUNTS before, loaded, after;
  // Counts are compared with this starting point, so bitmaps that already exist do not disturb the
  // result.
  TestGetCounts(&before);
  HBITMAP a = LoadBitmap(kInstance, "Background");
  HBITMAP b = LoadBitmap(kInstance, "Background");
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  TestGetCounts(&loaded);
  EXPECT_EQ(loaded.bitmaps, before.bitmaps + 2);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
  TestGetCounts(&after);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(FindGdiObject(a), nullptr);
}

TEST(ResourceBitmap, OneBitBitmapPadsItsTableWithBlack) {
  HBITMAP h = LoadBitmap(kInstance, "MONO");
  ASSERT_NE(h, 0);
  BitmapObject *b = FindGdiObjectAs<BitmapObject>(h, OBJ_BITMAP);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bitsPixel, 1);
  EXPECT_EQ(b->width, 3); // without SIZE, taken from the rows
  EXPECT_EQ(b->height, 2);
  const std::vector<uint32_t> want = {0x102030, 0xFFFFFF, 0x102030,
                                      0xFFFFFF, 0x102030, 0xFFFFFF};
  EXPECT_EQ(b->pixels, want);
  DeleteObject(h);

  const ImageResource *tile = FindImageResource("tile", WIN16_RES_BITMAP);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->bitCount, 1); // the smallest depth that holds its colours
  // At depth 1 the table has 1 << 1 = 2 entries, and the black second one is the padding.
  ASSERT_EQ(tile->colorCount, 2);
  EXPECT_EQ(tile->colors[1].rgbRed, 0);
  EXPECT_EQ(tile->colors[1].rgbGreen, 0);
  EXPECT_EQ(tile->colors[1].rgbBlue, 0);
}

TEST(ResourceBitmap, UnknownNamesAndSystemBitmapsGiveNoHandle) {
  EXPECT_EQ(LoadBitmap(kInstance, "nothing"), 0);
  EXPECT_EQ(LoadBitmap(kInstance, "Tile ICON"), 0);
  EXPECT_EQ(LoadBitmap(kInstance, nullptr), 0);
  // The same name loads with kInstance, so the 0 here comes from the instance and not from a
  // missing bitmap.
  EXPECT_EQ(LoadBitmap(0, "Background"), 0);
}

TEST(ResourceIcon, PixelsAndTransparency) {
  HICON h = LoadIcon(kInstance, "TILE");
  ASSERT_NE(h, 0);
  IconObject *icon = FindGdiObjectAs<IconObject>(h, OBJ_ICON);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->isCursor);
  EXPECT_EQ(icon->width, 4);
  EXPECT_EQ(icon->height, 3);
  const uint32_t R = 0xFF0000, G = 0x00FF00;
  const std::vector<uint32_t> opaque     = {R, 0, 0, G, 0, R, G, 0, G, G, G, G};
  // One byte per pixel, 1 where the screen shows through. The zeros at those places in opaque are
  // fillers, which is why the loop below skips them: the colour stored under a transparent pixel
  // is left open.
  const std::vector<uint8_t> transparent = {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(icon->transparent, transparent);
  ASSERT_EQ(icon->pixels.size(), opaque.size());
  for (size_t i = 0; i < opaque.size(); ++i) {
    if (!transparent[i]) {
      EXPECT_EQ(icon->pixels[i], opaque[i]) << "pixel " << i;
    }
  }

  // The table holds the opaque colours in listing order.
  const ImageResource *res = FindImageResource("tile", WIN16_RES_ICON);
  ASSERT_NE(res, nullptr);
  // Two colours at depth 4: the icon's table is not filled up to 16 entries, and the transparent
  // key takes no place in it.
  EXPECT_EQ(res->colorCount, 2);
  EXPECT_EQ(res->bitCount, 4);
}

TEST(ResourceIcon, SharedHandleSurvivesDeleteObject) {
  HICON a = LoadIcon(kInstance, "Tile");
  HICON b = LoadIcon(kInstance, "tile");
  ASSERT_NE(a, 0);
  EXPECT_EQ(a, b);
  TESTCOUNTS before, after;
  // Counted after both loads, because a first load may itself create the icon.
  TestGetCounts(&before);
  DeleteObject(a);
  TestGetCounts(&after);
  EXPECT_EQ(after.gdiObjects, before.gdiObjects);
  EXPECT_NE(FindGdiObjectAs<IconObject>(a, OBJ_ICON), nullptr);
  EXPECT_EQ(LoadIcon(kInstance, "Tile"), a);
}

TEST(ResourceIcon, UnknownNamesGiveNoHandle) {
  EXPECT_EQ(LoadIcon(kInstance, "Background"), 0); // a bitmap only
  EXPECT_EQ(LoadIcon(kInstance, "nothing"), 0);
  EXPECT_EQ(LoadIcon(kInstance, nullptr), 0);
  EXPECT_EQ(LoadIcon(kInstance, IDI_HAND), 0); // not one of the program's
  EXPECT_EQ(LoadIcon(0, "Tile"), 0);           // not one of the system's
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(32517)), 0);
}

// Each of the five icons must return the same handle when loaded again, yet differ from the other
// four in both handle and picture.
TEST(ResourceIcon, StockIconsAreDistinctOpaqueArt) {
  LPCSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION,
                  IDI_ASTERISK};
  std::vector<HICON> handles;
  std::vector<std::vector<uint32_t>> arts;
  for (LPCSTR id : ids) {
    SCOPED_TRACE(LOWORD(id));
    HICON h = LoadIcon(0, id);
    ASSERT_NE(h, 0);
    EXPECT_EQ(LoadIcon(0, id), h);
    IconObject *icon = FindGdiObjectAs<IconObject>(h, OBJ_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->stock);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    ASSERT_EQ(icon->transparent.size(), 32u * 32u);
    EXPECT_EQ(icon->transparent[0], 1); // corners show the screen
    // Row 16, column 16, near the middle, has to be opaque, so an icon that is transparent all
    // over fails.
    EXPECT_EQ(icon->transparent[16 * 32 + 16], 0);
    handles.push_back(h);
    // Transparent pixels are overwritten with a value outside the 24-bit colours. Leftover colours
    // beneath them then cannot make two icons seem different, while a difference in shape still
    // counts.
    std::vector<uint32_t> art = icon->pixels;
    for (size_t i = 0; i < art.size(); ++i)
      if (icon->transparent[i])
        art[i] = 0xFF000000u;
    arts.push_back(art);
  }
  // Starting j at i + 1 compares each pair once, 10 pairs for five icons.
  for (size_t i = 0; i < arts.size(); ++i)
    for (size_t j = i + 1; j < arts.size(); ++j) {
      EXPECT_NE(handles[i], handles[j]);
      EXPECT_NE(arts[i], arts[j]) << i << " and " << j << " look the same";
    }
}

TEST(ResourceCursor, CursorKeepsItsHotSpot) {
  HCURSOR h = LoadCursorResource("POINTER");
  ASSERT_NE(h, 0);
  // Cursors live in IconObject under OBJ_ICON as well; isCursor tells them apart.
  IconObject *c = FindGdiObjectAs<IconObject>(h, OBJ_ICON);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isCursor);
  EXPECT_EQ(c->hotX, 1);
  EXPECT_EQ(c->hotY, 2);
  EXPECT_EQ(c->width, 3);
  // Three rows of three. The hot spot (1, 2) is index 2 * 3 + 1 = 7, an opaque pixel.
  const std::vector<uint8_t> transparent = {0, 1, 1, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(c->transparent, transparent);
  EXPECT_EQ(LoadCursorResource("POINTER"), h);
  EXPECT_EQ(LoadCursorResource("Tile"), 0);
}

// LoadCursor with the program's instance finds the same shared cursor,
// by a name in any case, and nothing for an icon's name.
TEST(ResourceCursor, LoadCursorOfTheProgramIsTheResourceCursor) {
  HCURSOR h = LoadCursor(1, "pointer");
  ASSERT_NE(h, 0);
  EXPECT_EQ(LoadCursorResource("POINTER"), h);
  // Tile exists as an icon and as a bitmap, so it is the kind that rules it out.
  EXPECT_EQ(LoadCursor(1, "Tile"), 0);
  EXPECT_EQ(LoadCursor(1, nullptr), 0);
}

} // namespace
