// readdib.cpp - ReadDIBFile: loads an uncompressed BMP file of 1, 4, 8 or
// 24 bits, with a Windows 3.x or an OS/2 1.x header, into a DIBIMAGE.
//
// Every failing step releases what the call has acquired so far, in the
// reverse order of acquiring, and leaves the caller's record untouched.
#include "dib.h"

#include <string.h>

namespace {

#define BFT_BITMAP 0x4D42 // "BM"
#define CORE_HEADER_SIZE 12
#define INFO_HEADER_SIZE 40
#define PALETTE_BLOCK_HEAD 8 // LOGPALETTE head, four bytes more than it needs

// One _lread of exactly `count` bytes. A short count is tested before the
// error value: 0xFFFF is above any count asked for, so they never mix.
WORD ReadExact(HFILE hFile, void *lpBuffer, UINT count) {
  UINT got = _lread(hFile, lpBuffer, count);
  if (got < count)
    return DIB_ERR_EOF;
  if (got == 0xFFFF)
    return DIB_ERR_READ;
  return DIB_OK;
}

void ReleaseHeader(HGLOBAL hInfo, HFILE hFile) {
  GlobalUnlock(hInfo);
  GlobalFree(hInfo);
  _lclose(hFile);
}

WORD GetLE16(const BYTE *p) {
  return (WORD)(p[0] | (p[1] << 8));
}

} // namespace

WORD ReadDIBFile(HWND hwndOwner, LPCSTR lpszPath, DIBIMAGE *lpImage) {
  BITMAPFILEHEADER bmfh;
  LPBITMAPINFOHEADER lpbi;
  LPBYTE lpInfo;
  HGLOBAL hInfo, hLogPal, hBits;
  HPALETTE hPalette;
  LPLOGPALETTE lpPal;
  LPBYTE lpBits;
  HFILE hFile;
  DWORD dwHeaderSize, dwColors, dwLeft, dwPlace, i;
  WORD code;

  hFile = _lopen(lpszPath, OF_READ);
  if (hFile == HFILE_ERROR)
    return DIB_ERR_OPEN;

  // The length is tested before the mark: a 10-byte "BM" file is short.
  code = ReadExact(hFile, &bmfh, sizeof bmfh);
  if (code != DIB_OK) {
    _lclose(hFile);
    return code;
  }
  if (bmfh.bfType != BFT_BITMAP) {
    _lclose(hFile);
    return DIB_ERR_NOTDIB;
  }

  // Zero-filled whatever the bit depth: the unused colour places stay 0.
  hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DIB_INFO_SIZE);
  if (!hInfo) {
    _lclose(hFile);
    return DIB_ERR_MEMORY;
  }
  lpInfo = (LPBYTE)GlobalLock(hInfo);
  lpbi   = (LPBITMAPINFOHEADER)lpInfo;

  code = ReadExact(hFile, lpInfo, 4);
  if (code != DIB_OK) {
    ReleaseHeader(hInfo, hFile);
    return code;
  }
  // Later steps ask this, not biSize: a converted core header says 40.
  dwHeaderSize = lpbi->biSize;
  if (dwHeaderSize != INFO_HEADER_SIZE && dwHeaderSize != CORE_HEADER_SIZE) {
    ReleaseHeader(hInfo, hFile);
    return DIB_ERR_NOTDIB;
  }
  code = ReadExact(hFile, lpInfo + 4, (UINT)(dwHeaderSize - 4));
  if (code != DIB_OK) {
    ReleaseHeader(hInfo, hFile);
    return code;
  }

  if (dwHeaderSize == CORE_HEADER_SIZE) {
    // bcWidth, bcHeight, bcPlanes, bcBitCount are taken out before the
    // 40-byte fields that overlap them are written.
    int16_t bcWidth  = (int16_t)GetLE16(lpInfo + 4);
    int16_t bcHeight = (int16_t)GetLE16(lpInfo + 6);
    WORD bcPlanes    = GetLE16(lpInfo + 8);
    WORD bcBitCount  = GetLE16(lpInfo + 10);
    lpbi->biSize     = INFO_HEADER_SIZE;
    lpbi->biWidth    = (LONG)bcWidth;
    lpbi->biHeight   = (LONG)bcHeight;
    lpbi->biPlanes   = bcPlanes;
    lpbi->biBitCount = bcBitCount;
    memset(lpInfo + 16, 0, INFO_HEADER_SIZE - 16);
  }

  // The size the file claims is never trusted.
  lpbi->biSizeImage = (DWORD)DIBRowStride(lpbi->biWidth, lpbi->biBitCount) *
                      (DWORD)lpbi->biHeight;

  // Compression is tested before the bit count.
  if (lpbi->biCompression != BI_RGB) {
    ReleaseHeader(hInfo, hFile);
    return DIB_ERR_COMPRESSED;
  }
  if (lpbi->biBitCount != 1 && lpbi->biBitCount != 4 && lpbi->biBitCount != 8 &&
      lpbi->biBitCount != 24) {
    ReleaseHeader(hInfo, hFile);
    return DIB_ERR_NOTDIB;
  }

  // biClrUsed plays no part: a table always has 2^bit count entries.
  dwColors = (DWORD)1 << lpbi->biBitCount;

  if (dwColors <= 256) {
    // The table directly follows the information header; no seek.
    UINT cbEntry = dwHeaderSize == INFO_HEADER_SIZE ? 4 : 3;
    code =
        ReadExact(hFile, lpInfo + INFO_HEADER_SIZE, (UINT)(dwColors * cbEntry));
    if (code != DIB_OK) {
      ReleaseHeader(hInfo, hFile);
      return code;
    }
    if (dwHeaderSize == CORE_HEADER_SIZE) {
      // RGBTRIPLE to RGBQUAD in place, from the last entry down, so that
      // no entry is overwritten before it has moved.
      for (i = dwColors; i-- > 0;) {
        LPBYTE lpTriple = lpInfo + INFO_HEADER_SIZE + 3 * i;
        LPBYTE lpQuad   = lpInfo + INFO_HEADER_SIZE + 4 * i;
        BYTE blue = lpTriple[0], green = lpTriple[1], red = lpTriple[2];
        lpQuad[0] = blue;
        lpQuad[1] = green;
        lpQuad[2] = red;
        lpQuad[3] = 0;
      }
    }

    hLogPal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                          PALETTE_BLOCK_HEAD + 4 * dwColors);
    if (!hLogPal) {
      ReleaseHeader(hInfo, hFile);
      return DIB_ERR_MEMORY;
    }
    lpPal                = (LPLOGPALETTE)GlobalLock(hLogPal);
    lpPal->palVersion    = 0x300;
    lpPal->palNumEntries = (WORD)dwColors;
    for (i = 0; i < dwColors; i++) {
      const BYTE *lpQuad            = lpInfo + INFO_HEADER_SIZE + 4 * i;
      lpPal->palPalEntry[i].peRed   = lpQuad[2];
      lpPal->palPalEntry[i].peGreen = lpQuad[1];
      lpPal->palPalEntry[i].peBlue  = lpQuad[0];
      lpPal->palPalEntry[i].peFlags = 0;
    }
    // Not tested: without a palette the picture still loads.
    hPalette = CreatePalette(lpPal);
    GlobalUnlock(hLogPal);
    GlobalFree(hLogPal);
  } else {
    hPalette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  }

  // Not cleared: every byte is read from the file, or zeroed below.
  hBits = GlobalAlloc(GMEM_MOVEABLE, lpbi->biSizeImage);
  if (!hBits) {
    GlobalUnlock(hInfo);
    GlobalFree(hInfo);
    DeleteObject(hPalette);
    _lclose(hFile);
    return DIB_ERR_MEMORY;
  }
  lpBits = (LPBYTE)GlobalLock(hBits);

  _llseek(hFile, (LONG)bmfh.bfOffBits, 0);

  // Every chunk but the last is 32768 bytes, so none crosses a 64 KB
  // boundary of the block.
  dwLeft  = lpbi->biSizeImage;
  dwPlace = 0;
  while (dwLeft != 0) {
    UINT chunk = dwLeft > DIB_CHUNK_SIZE ? DIB_CHUNK_SIZE : (UINT)dwLeft;
    UINT got   = _lread(hFile, lpBits + dwPlace, chunk);
    if (got < chunk) {
      MessageBox(hwndOwner, g_szWarningText, g_szWarningCaption, MB_OK);
      // The picture still loads, but what the file did not hold is made
      // 0: left as it was, stale memory would be shown and written into
      // every converted file.
      memset(lpBits + dwPlace + got, 0, dwLeft - got);
      break;
    }
    if (got == 0xFFFF) {
      GlobalUnlock(hBits);
      GlobalFree(hBits);
      GlobalUnlock(hInfo);
      GlobalFree(hInfo);
      DeleteObject(hPalette);
      _lclose(hFile);
      return DIB_ERR_READ;
    }
    dwLeft -= got;
    dwPlace += got;
  }

  GlobalUnlock(hBits);
  GlobalUnlock(hInfo);
  _lclose(hFile);
  lpImage->hInfo    = hInfo;
  lpImage->hBits    = hBits;
  lpImage->hPalette = hPalette;
  return DIB_OK;
}
