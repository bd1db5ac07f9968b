// dibimage.cpp - the current picture, its release, the row-stride rule
// and the texts of the engine's result codes.
#include "dib.h"

DIBIMAGE g_Image;
WORD g_bImageLoaded;

const char *const g_szErrorText[DIB_ERR_COUNT] = {
    "Error",
    "The file was not found or could not be opened",
    "An error occurred while the file was being read",
    "The end of the file was encountered unexpectedly",
    "Unsupported file format (file does not contain a DIB)",
    "Unsupported file format (DIB is compressed)",
    "Insufficient memory",
    "Error creating output file",
    "An error occurred while the file was being written",
    "Disk full error",
    ("The bitmap must be 1 to 32767 pixels wide and high, with rows of at "
     "most 65532 bytes"),
};

const char g_szWarningCaption[] = "Warning";
const char g_szWarningText[] =
    "The end of the file was encountered unexpectedly. This probably means "
    "there is an error in the bitmap which could prevent the image from "
    "displaying properly.";

void FreeDIB(void) {
  if (!g_bImageLoaded)
    return;
  // Both blocks are unlocked between operations. The stock palette of a
  // 24-bit picture survives its DeleteObject.
  GlobalFree(g_Image.hInfo);
  GlobalFree(g_Image.hBits);
  DeleteObject(g_Image.hPalette);
  g_bImageLoaded = 0;
}

LONG DIBRowStride(LONG lWidth, WORD wBitCount) {
  // The row rule on a sum of 32 bits: a product that does not fit wraps,
  // as on the machine this rule was made for.
  int32_t bits = (int32_t)((uint32_t)lWidth * (uint32_t)wBitCount + 31u);
  return (LONG)DibRowBytes((int64_t)bits - 31, 1);
}

BOOL DIBSizeInRange(LONG lWidth, LONG lHeight, WORD wBitCount) {
  if (lWidth < 1 || lWidth > DIB_MAX_DIMENSION || lHeight < 1 ||
      lHeight > DIB_MAX_DIMENSION)
    return FALSE;
  // In 64 bits: at 24 bits a width of 32767 would wrap the 32-bit rule.
  return DibRowBytes(lWidth, wBitCount) <= DIB_MAX_STRIDE;
}
