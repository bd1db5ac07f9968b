// rasterfonts.cpp - where the Windows 3.1 raster faces live, and the ANSI
// code page that their glyphs are numbered in.
//
// Debian's fonts-wine package holds free re-creations of the 3.1 raster
// fonts: sserife.fon is MS Sans Serif (cells of 13, 16 and 20 pixels) and
// vgasys.fon is System (16 pixels). "Helv" is the 3.0 name that 3.1 maps
// to MS Sans Serif. WIN16_RASTER_FONT_DIR, when set, names another folder
// (tests use it to see the mapper without the raster files). On Windows
// the faces travel with the program: the fonts folder beside the exe.
#include "gdi/gdi.h"
#include "win16.h"

#include <cctype>
#include <cstdlib>
#include <unistd.h>

namespace win16::gdi {

namespace {

#ifndef _WIN32
const char kRasterFontDir[] = "/usr/share/wine/fonts";
#endif

struct RasterFamily {
  const char *name; // lower case
  const char *file;
};

const RasterFamily kRasterFamilies[] = {
    {"ms sans serif", "sserife.fon"},
    {"helv", "sserife.fon"},
    {"system", "vgasys.fon"},
};

// Code page 1252's characters at 0x80 to 0x9F; 0 where it has none.
const uint16_t kAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::string ProgramFontFolder() {
#ifdef _WIN32
  char path[WIN16_MAX_PATH];
  int n = GetModuleFileName(0, path, sizeof path);
  std::string dir(path, size_t(n > 0 ? n : 0));
  size_t slash = dir.find_last_of("\\/");
  return (slash == std::string::npos ? std::string(".")
                                     : dir.substr(0, slash)) +
         "\\fonts";
#else
  return kRasterFontDir;
#endif
}

std::string RasterFontFile(const char *faceName) {
  std::string n;
  for (const char *s = faceName; s && *s; ++s)
    n += static_cast<char>(tolower(static_cast<unsigned char>(*s)));
  for (const RasterFamily &f : kRasterFamilies) {
    if (n != f.name)
      continue;
    const char *dir = getenv("WIN16_RASTER_FONT_DIR");
    std::string path =
        (dir && *dir ? std::string(dir) : ProgramFontFolder()) + "/" + f.file;
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
  }
  return std::string();
}

int AnsiCode(uint32_t cp) {
  if (cp <= 0xFF)
    return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHigh[i] == cp)
      return 0x80 + i;
  return -1;
}

} // namespace win16::gdi
