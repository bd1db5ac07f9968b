// writedib.cpp - WriteScaledDIBFile: builds the resized picture in memory
// and writes it as a BMP file with a 40-byte header.
//
// The file is created only once the whole new picture exists, so a
// failure to allocate leaves the disk untouched. It is written as a new
// file beside the target and put in the target's place only when every
// byte has gone out and the file is closed; a failure removes it, so an
// existing file, the loaded source included, stays as it was.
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

void ReleaseBlock(HGLOBAL hMem) {
  GlobalUnlock(hMem);
  GlobalFree(hMem);
}

// A failed output: the new file is removed and closed, the target left.
// Removed first, so that nothing is flushed to disk for it.
void DiscardOutput(HFILE hFile, LPCSTR lpszTempName) {
  _lremove(lpszTempName);
  _lclose(hFile);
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
  char szTempName[WIN16_MAX_PATH];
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
  if (!DIBSizeInRange(lSrcWidth, lSrcHeight, wBitCount) ||
      !DIBSizeInRange(lWidth, lHeight, wBitCount))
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
  // The counts describe the table written: one beyond it (any at 24 bits,
  // where none is written) would make other readers refuse the file.
  if (lpbiOut->biClrUsed > dwTableSize / 4)
    lpbiOut->biClrUsed = 0;
  if (lpbiOut->biClrImportant > dwTableSize / 4)
    lpbiOut->biClrImportant = 0;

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

  // Created only now that the whole picture is in memory. Only a regular
  // file, or a new one, is replaced: a pipe, a device or a folder is
  // refused here.
  hFile = _lcreattemp(lpszPath, szTempName);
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
    DiscardOutput(hFile, szTempName);
    return code;
  }

  code = WriteExact(hFile, lpOutInfo, (UINT)(INFO_HEADER_SIZE + dwTableSize));
  // The header block is done with, whatever the write gave.
  ReleaseBlock(hOutInfo);
  if (code != DIB_OK) {
    ReleaseBlock(hOutBits);
    DiscardOutput(hFile, szTempName);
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
    DiscardOutput(hFile, szTempName);
    return code;
  }

  ReleaseBlock(hOutBits);
  // Closed first: a close that fails may have lost bytes.
  if (_lclose(hFile) == HFILE_ERROR) {
    _lremove(szTempName);
    return DIB_ERR_WRITE;
  }
  if (_lreplace(szTempName, lpszPath) == HFILE_ERROR) {
    _lremove(szTempName);
    return DIB_ERR_CREATE;
  }
  return DIB_OK;
}
