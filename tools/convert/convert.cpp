// convert.cpp - vestrola-convert INPUT OUTPUT WIDTHxHEIGHT: loads a BMP
// file and writes a copy of it resampled to the given size, as the
// "Shrink/Expand" command does, without a window.
//
// Exit status: 0 on success, the engine's result code (1 to 10) on a
// failure, 64 on a usage error. Nothing is printed on success.
#include "dib.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kProgram[] = "vestrola-convert";
const int kExitUsage  = 64;

void PrintUsage(FILE *out) {
  fprintf(
      out,
      "usage: %s INPUT OUTPUT WIDTHxHEIGHT\n"
      "  Writes INPUT, a BMP file of 1, 4, 8 or 24 bits (plain, RLE8, RLE4),\n"
      "  as OUTPUT resampled to WIDTH x HEIGHT pixels (1 to %d each).\n",
      kProgram, DIB_MAX_DIMENSION);
}

// Decimal digits only, 1 to 32767; *lpEnd is where the digits stop.
bool ParseDimension(const char *lpText, const char **lpEnd, LONG *lpValue) {
  LONG value = 0;
  const char *p;
  for (p = lpText; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (*p - '0');
    if (value > DIB_MAX_DIMENSION)
      return false;
  }
  if (p == lpText || value < 1)
    return false;
  *lpEnd   = p;
  *lpValue = value;
  return true;
}

bool ParseSize(const char *lpText, LONG *lpWidth, LONG *lpHeight) {
  const char *p;
  if (!ParseDimension(lpText, &p, lpWidth) || (*p != 'x' && *p != 'X'))
    return false;
  return ParseDimension(p + 1, &p, lpHeight) && *p == '\0';
}

int Fail(const char *lpszFile, WORD code) {
  fprintf(stderr, "%s: %s: %s\n", kProgram, lpszFile, g_szErrorText[code]);
  return code;
}

} // namespace

int main(int argc, char **argv) {
  LONG lWidth, lHeight;
  WORD code;

  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc != 4) {
    fprintf(stderr, "%s: expected 3 arguments, got %d\n", kProgram, argc - 1);
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (!ParseSize(argv[3], &lWidth, &lHeight)) {
    fprintf(stderr, "%s: bad size '%s'\n", kProgram, argv[3]);
    PrintUsage(stderr);
    return kExitUsage;
  }

  // The reader's warning, if any, comes through the console message box
  // on standard error; the conversion goes on after it.
  code = ReadDIBFile(0, argv[1], &g_Image);
  if (code != DIB_OK)
    return Fail(argv[1], code);
  g_bImageLoaded = 1;

  code = WriteScaledDIBFile(argv[2], &g_Image, lWidth, lHeight);
  FreeDIB();
  if (code != DIB_OK)
    return Fail(argv[2], code);
  return 0;
}
