// iconpng.cpp - build tool: writes an icon of Vestrola's resource script
// as a PNG file for the Linux desktop.
//
// Usage: vestrola-iconpng NAME OUTPUT.png [SCALE]
//
// The icon comes from the compiled resource tables linked into this tool,
// so the desktop shows exactly the pixels the window uses; SCALE (1 to 16,
// default 1) magnifies each pixel to a SCALE x SCALE square, for the
// larger sizes a desktop asks for, with no smoothing. The PNG is RGBA
// with its image data in stored (uncompressed) deflate blocks, which
// needs no compression library: the largest icon is 64 KB raw.
#include "resources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t> &data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

void PutBE32(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t> &out, const char type[4],
              const std::vector<uint8_t> &data) {
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  PutBE32(out, uint32_t(data.size()));
  out.insert(out.end(), body.begin(), body.end());
  PutBE32(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t> &raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos             = 0;
  do {
    size_t n = raw.size() - pos;
    if (n > 65535)
      n = 65535;
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  PutBE32(z, Adler32(raw));
  return z;
}

std::vector<uint8_t> EncodePng(const win16::ImageResource &image, int scale) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < image.height * scale; y++) {
    raw.push_back(0); // filter: none
    for (int x = 0; x < image.width * scale; x++) {
      uint8_t index = image.indices[(y / scale) * image.width + x / scale];
      if (index == 0xFF || index >= image.colorCount) {
        raw.insert(raw.end(), {0, 0, 0, 0}); // transparent
      } else {
        const RGBQUAD &c = image.colors[index];
        raw.insert(raw.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue, 255});
      }
    }
  }

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, uint32_t(image.width * scale));
  PutBE32(ihdr, uint32_t(image.height * scale));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

} // namespace

int main(int argc, char **argv) {
  int scale = 1;
  if (argc == 4) {
    char *end;
    long n = std::strtol(argv[3], &end, 10);
    scale  = *end == '\0' && n >= 1 && n <= 16 ? int(n) : 0;
  }
  if ((argc != 3 && argc != 4) || scale == 0) {
    std::fprintf(stderr, "usage: %s NAME OUTPUT.png [SCALE 1-16]\n", argv[0]);
    return 64;
  }
  const win16::ImageResource *image =
      win16::FindImageResource(argv[1], WIN16_RES_ICON);
  if (!image || image->width <= 0 || image->height <= 0) {
    std::fprintf(stderr, "%s: no icon named %s\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<uint8_t> png = EncodePng(*image, scale);
  FILE *f                  = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  ok      = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
