// readdib.cpp - ReadDIBFile: loads a BMP file of 1, 4, 8 or 24 bits, with
// an OS/2 1.x, a Windows 3.x, a V4 or a V5 header, uncompressed or RLE8 or
// RLE4, into a DIBIMAGE that always holds a plain bottom-up picture.
//
// The read goes in three phases (the headers, the colour table, the
// pixels), each adding what it acquires to one record. Every failing step
// leaves through one way out, which releases what the call has acquired
// so far (the pixel block, the header block, the palette, the file, in
// that order) and leaves the caller's record untouched.
#include "dib.h"

#include <string.h>

namespace {

#define BFT_BITMAP 0x4D42 // "BM"
#define CORE_HEADER_SIZE 12
#define INFO_HEADER_SIZE 40
// V4 and V5 headers begin with the 40-byte one; their colour masks and
// colour-space data mean nothing to the pictures read here.
#define V4_HEADER_SIZE 108
#define V5_HEADER_SIZE 124
#define PALETTE_BLOCK_HEAD 8 // LOGPALETTE head, four bytes more than it needs

// A phase's failing step hands its result back to ReadDIBFile's one way
// out; the phase itself releases nothing.
#define TRY(step)                                                              \
  do {                                                                         \
    WORD stepCode = (step);                                                    \
    if (stepCode != DIB_OK)                                                    \
      return stepCode;                                                         \
  } while (0)

// What one read holds and has learnt so far: 0, or no palette, until
// acquired.
struct DIBReading {
  HFILE hFile = HFILE_ERROR;
  BITMAPFILEHEADER bmfh;
  HGLOBAL hInfo           = 0;
  LPBYTE lpInfo           = nullptr;
  LPBITMAPINFOHEADER lpbi = nullptr;
  HPALETTE hPalette       = 0;
  // Held once the table phase has made it, even a 0 one: a failure still
  // deletes it.
  BOOL bPalette = FALSE;
  HGLOBAL hBits = 0;
  // Later steps ask this, not biSize: a converted core header says 40.
  DWORD dwHeaderSize = 0;
  BOOL bTopDown      = FALSE;
};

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

WORD GetLE16(const BYTE *p) {
  return (WORD)(p[0] | (p[1] << 8));
}

// RLE8 only at 8 bits and RLE4 only at 4, and only bottom-up: the
// encodings are defined for nothing else.
BOOL KnownCompression(const BITMAPINFOHEADER *lpbi) {
  switch (lpbi->biCompression) {
  case BI_RGB:
    return TRUE;
  case BI_RLE8:
    return lpbi->biBitCount == 8 && lpbi->biHeight >= 0;
  case BI_RLE4:
    return lpbi->biBitCount == 4 && lpbi->biHeight >= 0;
  default:
    return FALSE;
  }
}

// A top-down picture's rows were read top row first; turned over in
// place, the block holds them bottom row first like every other one. Only
// the first dwFilled bytes were read: pairs of rows past them are both 0
// and are not touched.
void TurnRowsOver(LPBYTE lpBits, DWORD dwStride, DWORD dwRows, DWORD dwFilled) {
  for (DWORD lo = 0, hi = dwRows - 1; lo < hi && lo * dwStride < dwFilled;
       lo++, hi--) {
    LPBYTE a = lpBits + lo * dwStride, b = lpBits + hi * dwStride;
    for (DWORD i = 0; i < dwStride; i++) {
      BYTE t = a[i];
      a[i]   = b[i];
      b[i]   = t;
    }
  }
}

// A core header's bcWidth, bcHeight, bcPlanes and bcBitCount as the
// 40-byte header's fields. They are taken out before the fields that
// overlap them are written.
void WidenCoreHeader(LPBYTE lpInfo) {
  LPBITMAPINFOHEADER lpbi = (LPBITMAPINFOHEADER)lpInfo;
  int16_t bcWidth         = (int16_t)GetLE16(lpInfo + 4);
  int16_t bcHeight        = (int16_t)GetLE16(lpInfo + 6);
  WORD bcPlanes           = GetLE16(lpInfo + 8);
  WORD bcBitCount         = GetLE16(lpInfo + 10);
  lpbi->biSize            = INFO_HEADER_SIZE;
  lpbi->biWidth           = (LONG)bcWidth;
  lpbi->biHeight          = (LONG)bcHeight;
  lpbi->biPlanes          = bcPlanes;
  lpbi->biBitCount        = bcBitCount;
  memset(lpInfo + 16, 0, INFO_HEADER_SIZE - 16);
}

// The file header and the information header, into a header block that
// from here on holds a 40-byte header for a picture the engine can take.
WORD ReadHeaders(DIBReading &r) {
  BYTE skipped[V5_HEADER_SIZE - INFO_HEADER_SIZE];

  // The length is tested before the mark: a 10-byte "BM" file is short.
  TRY(ReadExact(r.hFile, &r.bmfh, sizeof r.bmfh));
  if (r.bmfh.bfType != BFT_BITMAP)
    return DIB_ERR_NOTDIB;

  // Zero-filled whatever the bit depth: the unused colour places stay 0.
  r.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DIB_INFO_SIZE);
  if (!r.hInfo)
    return DIB_ERR_MEMORY;
  r.lpInfo                = (LPBYTE)GlobalLock(r.hInfo);
  r.lpbi                  = (LPBITMAPINFOHEADER)r.lpInfo;
  LPBITMAPINFOHEADER lpbi = r.lpbi;

  TRY(ReadExact(r.hFile, r.lpInfo, 4));
  r.dwHeaderSize = lpbi->biSize;
  if (r.dwHeaderSize != INFO_HEADER_SIZE &&
      r.dwHeaderSize != CORE_HEADER_SIZE && r.dwHeaderSize != V4_HEADER_SIZE &&
      r.dwHeaderSize != V5_HEADER_SIZE)
    return DIB_ERR_NOTDIB;
  TRY(ReadExact(r.hFile, r.lpInfo + 4,
                (UINT)((r.dwHeaderSize < INFO_HEADER_SIZE ? r.dwHeaderSize
                                                          : INFO_HEADER_SIZE) -
                       4)));
  if (r.dwHeaderSize > INFO_HEADER_SIZE) {
    // A V4 or V5 header: its first 40 bytes are the header; the rest is
    // read past, and the file is from here on one with a 40-byte header.
    TRY(ReadExact(r.hFile, skipped, (UINT)(r.dwHeaderSize - INFO_HEADER_SIZE)));
    lpbi->biSize   = INFO_HEADER_SIZE;
    r.dwHeaderSize = INFO_HEADER_SIZE;
  }
  if (r.dwHeaderSize == CORE_HEADER_SIZE)
    WidenCoreHeader(r.lpInfo);

  // Compression is tested before the bit count.
  if (!KnownCompression(lpbi))
    return DIB_ERR_COMPRESSED;
  if (lpbi->biBitCount != 1 && lpbi->biBitCount != 4 && lpbi->biBitCount != 8 &&
      lpbi->biBitCount != 24)
    return DIB_ERR_NOTDIB;

  // A 40-byte header's negative height is a top-down picture; it is held
  // like any other, bottom-up with a positive height. A core header's
  // negative height stays out of range.
  if (r.dwHeaderSize == INFO_HEADER_SIZE && lpbi->biHeight < 0 &&
      lpbi->biHeight >= -DIB_MAX_DIMENSION) {
    r.bTopDown     = TRUE;
    lpbi->biHeight = -lpbi->biHeight;
  }

  // Refused before anything is sized by it: a picture the resampler
  // cannot take, or whose 32-bit size would wrap to a block smaller than
  // its header promises to the preview.
  if (!DIBSizeInRange(lpbi->biWidth, lpbi->biHeight, lpbi->biBitCount))
    return DIB_ERR_SIZE;

  // The size the file claims is never trusted. Within the range it fits
  // in 32 bits.
  lpbi->biSizeImage = (DWORD)DIBRowStride(lpbi->biWidth, lpbi->biBitCount) *
                      (DWORD)lpbi->biHeight;
  return DIB_OK;
}

// The colour table, as RGBQUAD entries in the header block, and the
// palette made from it; DEFAULT_PALETTE at 24 bits, where there is none.
WORD ReadColorTable(DIBReading &r) {
  LPBITMAPINFOHEADER lpbi = r.lpbi;
  DWORD i;

  // The table has 2^bit count entries. A 40-byte header's biClrUsed below
  // that says how many of them the file holds; the rest stay 0.
  DWORD dwColors  = (DWORD)1 << lpbi->biBitCount;
  DWORD dwEntries = dwColors;
  if (r.dwHeaderSize == INFO_HEADER_SIZE && lpbi->biClrUsed >= 1 &&
      lpbi->biClrUsed < dwColors)
    dwEntries = lpbi->biClrUsed;

  if (dwColors > 256) {
    r.hPalette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    r.bPalette = TRUE;
    return DIB_OK;
  }

  // The table directly follows the information header; no seek.
  UINT cbEntry = r.dwHeaderSize == INFO_HEADER_SIZE ? 4 : 3;
  TRY(ReadExact(r.hFile, r.lpInfo + INFO_HEADER_SIZE,
                (UINT)(dwEntries * cbEntry)));
  if (r.dwHeaderSize == CORE_HEADER_SIZE) {
    // RGBTRIPLE to RGBQUAD in place, from the last entry down, so that
    // no entry is overwritten before it has moved.
    for (i = dwColors; i-- > 0;) {
      LPBYTE lpTriple = r.lpInfo + INFO_HEADER_SIZE + 3 * i;
      LPBYTE lpQuad   = r.lpInfo + INFO_HEADER_SIZE + 4 * i;
      BYTE blue = lpTriple[0], green = lpTriple[1], red = lpTriple[2];
      lpQuad[0] = blue;
      lpQuad[1] = green;
      lpQuad[2] = red;
      lpQuad[3] = 0;
    }
  }

  HGLOBAL hLogPal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                PALETTE_BLOCK_HEAD + 4 * dwColors);
  if (!hLogPal)
    return DIB_ERR_MEMORY;
  LPLOGPALETTE lpPal   = (LPLOGPALETTE)GlobalLock(hLogPal);
  lpPal->palVersion    = 0x300;
  lpPal->palNumEntries = (WORD)dwColors;
  for (i = 0; i < dwColors; i++) {
    const BYTE *lpQuad            = r.lpInfo + INFO_HEADER_SIZE + 4 * i;
    lpPal->palPalEntry[i].peRed   = lpQuad[2];
    lpPal->palPalEntry[i].peGreen = lpQuad[1];
    lpPal->palPalEntry[i].peBlue  = lpQuad[0];
    lpPal->palPalEntry[i].peFlags = 0;
  }
  // Not tested: without a palette the picture still loads.
  r.hPalette = CreatePalette(lpPal);
  r.bPalette = TRUE;
  GlobalUnlock(hLogPal);
  GlobalFree(hLogPal);
  return DIB_OK;
}

// The pixels, into a block that holds them bottom row first and plain
// (an RLE stream decoded). A file that ends early still loads, after the
// warning box; what it did not hold stays 0.
WORD ReadPixels(DIBReading &r, HWND hwndOwner) {
  LPBITMAPINFOHEADER lpbi = r.lpbi;
  BOOL bRLE               = lpbi->biCompression != BI_RGB;
  DWORD dwLeft, dwPlace;

  // Zero-filled by the allocator, whose fresh pages cost nothing until
  // written, where the read will not fill the block: an RLE stream sets
  // only the pixels it names, and a file that ends early leaves the rest 0
  // without paying for a block it never held. A block the file fills is
  // not cleared first, as the read overwrites it at once.
  LONG lFileEnd = _llseek(r.hFile, 0, 2);
  BOOL bFilled  = !bRLE && lFileEnd >= 0 &&
                 r.bmfh.bfOffBits <= (DWORD)lFileEnd &&
                 (DWORD)lFileEnd - r.bmfh.bfOffBits >= lpbi->biSizeImage;
  r.hBits = GlobalAlloc(bFilled ? GMEM_MOVEABLE : GMEM_MOVEABLE | GMEM_ZEROINIT,
                        lpbi->biSizeImage);
  if (!r.hBits)
    return DIB_ERR_MEMORY;
  LPBYTE lpBits = (LPBYTE)GlobalLock(r.hBits);

  // bfOffBits is unsigned. One of 2^31 or more lies beyond the end of any
  // file read here: the read starts at the end, and comes back short.
  if (r.bmfh.bfOffBits > 0x7FFFFFFFu)
    _llseek(r.hFile, 0, 2);
  else
    _llseek(r.hFile, (LONG)r.bmfh.bfOffBits, 0);

  if (bRLE) {
    WORD code = DecodeRLEBits(r.hFile, lpBits, lpbi->biWidth, lpbi->biHeight,
                              lpbi->biBitCount);
    if (code == DIB_ERR_EOF)
      MessageBox(hwndOwner, g_szWarningText, g_szWarningCaption, MB_OK);
    else if (code != DIB_OK)
      return code;
    // From here on a plain picture to the preview, the label and the
    // writer.
    lpbi->biCompression = BI_RGB;
    dwLeft              = 0;
  } else {
    dwLeft = lpbi->biSizeImage;
  }

  // Every chunk but the last is 32768 bytes, so none crosses a 64 KB
  // boundary of the block.
  dwPlace = 0;
  while (dwLeft != 0) {
    UINT chunk = dwLeft > DIB_CHUNK_SIZE ? DIB_CHUNK_SIZE : (UINT)dwLeft;
    UINT got   = _lread(r.hFile, lpBits + dwPlace, chunk);
    if (got < chunk) {
      MessageBox(hwndOwner, g_szWarningText, g_szWarningCaption, MB_OK);
      // The picture still loads; what the file did not hold stays 0. A
      // file that was long enough when measured and shrank since is
      // cleared here.
      dwPlace += got;
      if (bFilled)
        memset(lpBits + dwPlace, 0, lpbi->biSizeImage - dwPlace);
      break;
    }
    if (got == 0xFFFF)
      return DIB_ERR_READ;
    dwLeft -= got;
    dwPlace += got;
  }

  // What a short file left 0 is then the bottom rows, as it should be.
  if (r.bTopDown)
    TurnRowsOver(lpBits, (DWORD)DIBRowStride(lpbi->biWidth, lpbi->biBitCount),
                 (DWORD)lpbi->biHeight, dwPlace);
  return DIB_OK;
}

#undef TRY

} // namespace

WORD ReadDIBFile(HWND hwndOwner, LPCSTR lpszPath, DIBIMAGE *lpImage) {
  DIBReading r;
  WORD code;

  r.hFile = _lopen(lpszPath, OF_READ);
  if (r.hFile == HFILE_ERROR) {
    code = DIB_ERR_OPEN;
    goto fail;
  }
  if ((code = ReadHeaders(r)) != DIB_OK ||
      (code = ReadColorTable(r)) != DIB_OK ||
      (code = ReadPixels(r, hwndOwner)) != DIB_OK)
    goto fail;

  GlobalUnlock(r.hBits);
  GlobalUnlock(r.hInfo);
  _lclose(r.hFile);
  lpImage->hInfo    = r.hInfo;
  lpImage->hBits    = r.hBits;
  lpImage->hPalette = r.hPalette;
  return DIB_OK;

fail:
  if (r.hBits) {
    GlobalUnlock(r.hBits);
    GlobalFree(r.hBits);
  }
  if (r.hInfo) {
    GlobalUnlock(r.hInfo);
    GlobalFree(r.hInfo);
  }
  if (r.bPalette)
    DeleteObject(r.hPalette);
  if (r.hFile != HFILE_ERROR)
    _lclose(r.hFile);
  return code;
}
