// encode.cpp - the icon's pixels as RGBA rows, compressed by libpng.
#include "encode.h"

#include <png.h>

namespace iconpng {

// Expands the indexed icon into magnified RGBA rows in memory, then has libpng compress them in
// two passes, one to learn the size and one to write.
bool EncodeIconPng(const win16::ImageResource &image, int scale,
                   std::vector<uint8_t> &png, std::string &error) {
  const int width = image.width * scale, height = image.height * scale;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      // Integer division repeats each source pixel: at scale 2 and width 32, output pixel (5, 3)
      // reads column 2 of row 1, index 34.
      uint8_t index = image.indices[(y / scale) * image.width + x / scale];
      if (index == 0xFF || index >= image.colorCount) {
        raw.insert(raw.end(), {0, 0, 0, 0}); // transparent
      } else {
        const RGBQUAD &c = image.colors[index];
        raw.insert(raw.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue, 255});
      }
    }
  }

  png_image out{};
  out.version           = PNG_IMAGE_VERSION;
  out.width             = png_uint_32(width);
  out.height            = png_uint_32(height);
  out.format            = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes into a buffer of that size.
  bool ok = png_image_write_to_memory(&out, nullptr, &size, 0, raw.data(), 0,
                                      nullptr) != 0;
  if (ok) {
    png.resize(size);
    ok = png_image_write_to_memory(&out, png.data(), &size, 0, raw.data(), 0,
                                   nullptr) != 0;
    // The second call sets size to the bytes it really wrote, so the buffer is cut to match.
    png.resize(size);
  }
  if (!ok)
    error = out.message;
  // Comes after the message is copied, since error is taken from this same structure.
  png_image_free(&out);
  return ok;
}

// The icon directory: its header, one entry (a size of 256 is written 0),
// then the image, little-endian throughout.
std::vector<uint8_t> WrapPngInIco(const std::vector<uint8_t> &png, int width,
                                  int height) {
  std::vector<uint8_t> ico;
  auto put16 = [&ico](uint32_t v) {
    ico.push_back(uint8_t(v));
    ico.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(0); // reserved
  put16(1); // an icon
  put16(1); // one image
  ico.push_back(uint8_t(width >= 256 ? 0 : width));
  ico.push_back(uint8_t(height >= 256 ? 0 : height));
  ico.push_back(0); // no colour table
  ico.push_back(0);
  put16(1);  // planes
  put16(32); // bits per pixel
  put32(uint32_t(png.size()));
  put32(6 + 16); // where the image starts
  ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

} // namespace iconpng
