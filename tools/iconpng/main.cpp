// main.cpp - vestrola-iconpng, a build tool: writes an icon of Vestrola's
// resource script as a PNG file for the Linux desktop.
//
// Usage: vestrola-iconpng NAME OUTPUT.png [SCALE]
//        vestrola-iconpng NAME OUTPUT.ico [SCALE]
//
// The icon comes from the compiled resource tables linked into this tool,
// so the desktop shows exactly the pixels the window uses; SCALE (1 to 16,
// default 1) magnifies each pixel to a SCALE x SCALE square, for the
// larger sizes a desktop asks for, with no smoothing. The PNG is RGBA,
// encoded by libpng (encode.cpp). An OUTPUT ending in .ico gets that PNG
// in an icon file, as a web page's favicon.
#include "encode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  std::vector<uint8_t> png;
  std::string error;
  if (!iconpng::EncodeIconPng(*image, scale, png, error)) {
    std::fprintf(stderr, "%s: cannot encode %s: %s\n", argv[0], argv[1],
                 error.c_str());
    return 1;
  }
  std::string out = argv[2];
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".ico") == 0)
    png =
        iconpng::WrapPngInIco(png, image->width * scale, image->height * scale);
  FILE *f = std::fopen(argv[2], "wb");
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
