// writedib.cpp - WriteScaledDIBFile: builds the resized picture in memory
// and writes it as a BMP file with a 40-byte header.
//
// The file is created only once the whole new picture exists, so a
// failure to allocate leaves the disk untouched. A failed write leaves the
// shortened file in place; it is never deleted.
#include "dib.h"

#include <string.h>

namespace {

#define BFT_BITMAP 0x4D42 // "BM"
#define FILE_HEADER_SIZE 14
#define INFO_HEADER_SIZE 40

// A write count below the one asked for is a full disk; only a full
// count can be the error value 0xFFFF, as no write asks for that much.
WORD WriteExact(HFILE hFile, const void *lpBuffer, UINT count) {
  UINT written = _lwrite(hFile, lpBuffer, count);
  if (written < count)
    return DIB_ERR_DISKFULL;
  if (written == 0xFFFF)
    return DIB_ERR_WRITE;
  return DIB_OK;
}

void PutLE16(BYTE *p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}

void PutLE32(BYTE *p, DWORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
  p[2] = (BYTE)(v >> 16);
  p[3] = (BYTE)(v >> 24);
}

// The resampler is made for sizes of 1 to 32767 and rows of at most
// 65532 bytes; its row strides are held in 16 bits.
bool InResamplerRange(LONG lWidth, LONG lHeight, WORD wBitCount) {
  if (lWidth < 1 || lWidth > DIB_MAX_DIMENSION || lHeight < 1 ||
      lHeight > DIB_MAX_DIMENSION)
    return false;
  int64_t stride = (((int64_t)lWidth * wBitCount + 31) >> 3) & ~(int64_t)3;
  return stride <= DIB_MAX_STRIDE;
}

void ReleaseBlock(HGLOBAL hMem) {
  GlobalUnlock(hMem);
  GlobalFree(hMem);
}

} // namespace

WORD WriteScaledDIBFile(LPCSTR lpszPath, const DIBIMAGE *lpImage, LONG lWidth,
                        LONG lHeight) {
  HGLOBAL hOutInfo, hOutBits;
  LPBYTE lpOutInfo, lpOutBits, lpSrcInfo;
  LPBITMAPINFOHEADER lpbiOut;
  const BYTE *lpSrcBits;
  LONG lSrcWidth, lSrcHeight;
  DWORD dwTableSize, dwImageSize, dwWritten;
  BYTE fileHeader[FILE_HEADER_SIZE];
  WORD wBitCount, code;
  HFILE hFile;

  // A loaded picture may be of any size the reader could allocate; one
  // the resampler cannot take, or a new size it cannot make, is refused
  // before anything is allocated or created.
  lpSrcInfo = (LPBYTE)GlobalLock(lpImage->hInfo);
  if (!lpSrcInfo)
    return DIB_ERR_MEMORY;
  lSrcWidth  = ((LPBITMAPINFOHEADER)lpSrcInfo)->biWidth;
  lSrcHeight = ((LPBITMAPINFOHEADER)lpSrcInfo)->biHeight;
  wBitCount  = ((LPBITMAPINFOHEADER)lpSrcInfo)->biBitCount;
  GlobalUnlock(lpImage->hInfo);
  if (!InResamplerRange(lSrcWidth, lSrcHeight, wBitCount) ||
      !InResamplerRange(lWidth, lHeight, wBitCount))
    return DIB_ERR_SIZE;

  // Not cleared: only the header and the table part are filled and written.
  hOutInfo = GlobalAlloc(GMEM_MOVEABLE, DIB_INFO_SIZE);
  if (!hOutInfo)
    return DIB_ERR_MEMORY;
  lpOutInfo = (LPBYTE)GlobalLock(hOutInfo);
  lpSrcInfo = (LPBYTE)GlobalLock(lpImage->hInfo);
  lpbiOut   = (LPBITMAPINFOHEADER)lpOutInfo;

  memcpy(lpOutInfo, lpSrcInfo, INFO_HEADER_SIZE);
  // From the bit count alone, whatever biClrUsed says.
  dwTableSize = lpbiOut->biBitCount <= 8 ? (DWORD)4 << lpbiOut->biBitCount : 0;
  if (dwTableSize != 0)
    memcpy(lpOutInfo + INFO_HEADER_SIZE, lpSrcInfo + INFO_HEADER_SIZE,
           dwTableSize);
  GlobalUnlock(lpImage->hInfo);

  lpbiOut->biHeight    = lHeight;
  lpbiOut->biWidth     = lWidth;
  dwImageSize          = (DWORD)(DIBRowStride(lWidth, wBitCount) * lHeight);
  lpbiOut->biSizeImage = dwImageSize;

  // Zero-filled: the resampler never writes the row padding.
  hOutBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwImageSize);
  if (!hOutBits) {
    ReleaseBlock(hOutInfo);
    return DIB_ERR_MEMORY;
  }
  lpSrcBits = (const BYTE *)GlobalLock(lpImage->hBits);
  lpOutBits = (LPBYTE)GlobalLock(hOutBits);

  code = ScaleDIBBits(lpOutBits, (WORD)lWidth, (WORD)lHeight, lpSrcBits,
                      (WORD)lSrcWidth, (WORD)lSrcHeight, wBitCount);
  GlobalUnlock(lpImage->hBits);
  // The resampler's column map could not be allocated: nothing is created.
  if (code != DIB_OK) {
    ReleaseBlock(hOutBits);
    ReleaseBlock(hOutInfo);
    return code;
  }

  // Created, or truncated, only now that the whole picture is in memory.
  hFile = _lcreat(lpszPath, 0);
  if (hFile == HFILE_ERROR) {
    ReleaseBlock(hOutBits);
    ReleaseBlock(hOutInfo);
    return DIB_ERR_CREATE;
  }

  PutLE16(fileHeader + 0, BFT_BITMAP);                                // bfType
  PutLE32(fileHeader + 2, (dwTableSize + 54) + lpbiOut->biSizeImage); // bfSize
  PutLE16(fileHeader + 6, 0);                 // bfReserved1
  PutLE16(fileHeader + 8, 0);                 // bfReserved2
  PutLE32(fileHeader + 10, dwTableSize + 54); // bfOffBits

  code = WriteExact(hFile, fileHeader, FILE_HEADER_SIZE);
  if (code != DIB_OK) {
    ReleaseBlock(hOutBits);
    ReleaseBlock(hOutInfo);
    _lclose(hFile);
    return code;
  }

  code = WriteExact(hFile, lpOutInfo, (UINT)(INFO_HEADER_SIZE + dwTableSize));
  // The header block is done with, whatever the write gave.
  ReleaseBlock(hOutInfo);
  if (code != DIB_OK) {
    ReleaseBlock(hOutBits);
    _lclose(hFile);
    return code;
  }

  // The pixels in one call of a 32-bit count instead of 32 KB pieces: a
  // conversion then costs little more than its file transfers. The count
  // is read as _lwrite's is: below the one asked for, the disk is full;
  // otherwise HFILE_ERROR is an error. Read unsigned, HFILE_ERROR lies
  // above any block's size, so it never passes for a short count.
  dwWritten = (DWORD)_hwrite(hFile, lpOutBits, (LONG)dwImageSize);
  code      = dwWritten < dwImageSize           ? DIB_ERR_DISKFULL
              : dwWritten == (DWORD)HFILE_ERROR ? DIB_ERR_WRITE
                                                : DIB_OK;
  if (code != DIB_OK) {
    ReleaseBlock(hOutBits);
    _lclose(hFile);
    return code;
  }

  ReleaseBlock(hOutBits);
  _lclose(hFile);
  return DIB_OK;
}
