// iconpng_test.cpp - the desktop icon tool: what it encodes, decoded again
// by libpng, is the icon resource's pixels, each magnified to a square.
#include "encode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba &o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
};

// What a resource pixel must become: its colour opaque, or transparent
// black for the transparent index and an index past the table.
Rgba Expected(const win16::ImageResource &res, int x, int y) {
  uint8_t i = res.indices[y * res.width + x];
  if (i == 0xFF || i >= res.colorCount)
    return {0, 0, 0, 0};
  const RGBQUAD &q = res.colors[i];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue, 255};
}

// Decodes a PNG as 8-bit RGBA; false when libpng refuses it.
bool Decode(png_image &img, std::vector<uint8_t> &rgba) {
  if (!img.warning_or_error)
    img.format = PNG_FORMAT_RGBA;
  bool ok = img.warning_or_error == 0;
  if (ok) {
    rgba.resize(PNG_IMAGE_SIZE(img));
    ok = png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
  }
  png_image_free(&img);
  return ok;
}

void ExpectMagnified(const std::vector<uint8_t> &rgba, unsigned w, unsigned h,
                     const win16::ImageResource &res, int scale) {
  ASSERT_EQ(w, unsigned(res.width * scale));
  ASSERT_EQ(h, unsigned(res.height * scale));
  int wrong = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      const uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
      Rgba got{p[0], p[1], p[2], p[3]};
      if (!(got == Expected(res, x / scale, y / scale)) && wrong++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(got.r)
                      << " " << int(got.g) << " " << int(got.b) << " "
                      << int(got.a);
    }
  EXPECT_EQ(wrong, 0);
}

// A PNG, decoded, is the icon magnified by scale.
void ExpectIconPng(const std::vector<uint8_t> &png,
                   const win16::ImageResource &icon, int scale) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&img, png.data(), png.size());
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(Decode(img, rgba)) << img.message;
  ExpectMagnified(rgba, img.width, img.height, icon, scale);
}

// A 3 x 2 icon with two colours, a transparent pixel and an index that
// the table does not have.
const RGBQUAD kColors[]           = {{0, 0, 255, 0}, {10, 200, 30, 0}};
const uint8_t kIndices[]          = {0, 1, 0xFF, 1, 0, 2};
const win16::ImageResource kSmall = {"SMALL", WIN16_RES_ICON, 3,        2, 4,
                                     2,       kColors,        kIndices, 0, 0};

TEST(IconPng, EncodesTheIconsPixelsAtEachScale) {
  for (int scale : {1, 3, 16}) {
    SCOPED_TRACE(scale);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(iconpng::EncodeIconPng(kSmall, scale, png, error)) << error;
    ExpectIconPng(png, kSmall, scale);
  }
}

// Runs the tool on the program's own icon into a scratch folder: the
// bytes of the file it wrote under name (empty when it failed).
std::vector<uint8_t> RunTool(const std::string &name, int scale) {
  std::vector<uint8_t> bytes;
  char dir[] = "/tmp/iconpng_test_XXXXXX";
  if (!mkdtemp(dir))
    return bytes;
  std::string out = std::string(dir) + "/" + name;
  std::string cmd = std::string("'") + ICONPNG_PATH + "' VESTROLA '" + out +
                    "' " + std::to_string(scale);
  if (std::system(cmd.c_str()) == 0)
    if (FILE *f = std::fopen(out.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
      std::fclose(f);
    }
  std::remove(out.c_str());
  rmdir(dir);
  return bytes;
}

// The tool itself, on the program's own icon: the files it writes hold
// the pixels the window uses.
TEST(IconPng, ToolWritesTheProgramsIcon) {
  const win16::ImageResource *icon =
      win16::FindImageResource("VESTROLA", WIN16_RES_ICON);
  ASSERT_NE(icon, nullptr);
  for (int scale : {1, 2, 4}) {
    SCOPED_TRACE(scale);
    std::vector<uint8_t> png = RunTool("icon.png", scale);
    ASSERT_FALSE(png.empty());
    ExpectIconPng(png, *icon, scale);
  }
}

// An .ico name gets the same PNG inside an icon file (the page's
// favicon): one entry of the PNG's size pointing at the PNG right after
// it.
TEST(IconPng, ToolWrapsThePngInAnIcoFile) {
  const win16::ImageResource *icon =
      win16::FindImageResource("VESTROLA", WIN16_RES_ICON);
  ASSERT_NE(icon, nullptr);
  std::vector<uint8_t> ico = RunTool("favicon.ico", 1);
  ASSERT_GT(ico.size(), 22u);
  auto u16 = [&ico](size_t at) { return ico[at] | (ico[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | (uint32_t(u16(at + 2)) << 16); };
  EXPECT_EQ(u16(0), 0);
  EXPECT_EQ(u16(2), 1); // an icon
  EXPECT_EQ(u16(4), 1); // one image
  EXPECT_EQ(ico[6], icon->width);
  EXPECT_EQ(ico[7], icon->height);
  EXPECT_EQ(u16(12), 32);
  EXPECT_EQ(u32(14), ico.size() - 22);
  EXPECT_EQ(u32(18), 22u);
  ExpectIconPng(std::vector<uint8_t>(ico.begin() + 22, ico.end()), *icon, 1);
}

} // namespace
