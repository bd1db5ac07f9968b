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

// What one write holds: 0, or no file, until acquired.
struct DIBWriting {
  HGLOBAL hOutInfo = 0, hOutBits = 0;
  LPBYTE lpOutInfo = nullptr, lpOutBits = nullptr;
  DWORD dwTableSize = 0, dwImageSize = 0;
  HFILE hFile = HFILE_ERROR;
  char szTempName[WIN16_MAX_PATH];
};

// The new header block: the source's header and colour table, with the
// new size and counts that describe what is written.
WORD BuildHeader(DIBWriting &w, const DIBIMAGE *lpImage, LONG lWidth,
                 LONG lHeight, WORD wBitCount) {
  // Not cleared: only the header and the table part are filled and written.
  w.hOutInfo = GlobalAlloc(GMEM_MOVEABLE, DIB_INFO_SIZE);
  if (!w.hOutInfo)
    return DIB_ERR_MEMORY;
  w.lpOutInfo                = (LPBYTE)GlobalLock(w.hOutInfo);
  LPBYTE lpSrcInfo           = (LPBYTE)GlobalLock(lpImage->hInfo);
  LPBITMAPINFOHEADER lpbiOut = (LPBITMAPINFOHEADER)w.lpOutInfo;

  memcpy(w.lpOutInfo, lpSrcInfo, INFO_HEADER_SIZE);
  // From the bit count alone, whatever biClrUsed says.
  w.dwTableSize =
      lpbiOut->biBitCount <= 8 ? (DWORD)4 << lpbiOut->biBitCount : 0;
  if (w.dwTableSize != 0)
    memcpy(w.lpOutInfo + INFO_HEADER_SIZE, lpSrcInfo + INFO_HEADER_SIZE,
           w.dwTableSize);
  GlobalUnlock(lpImage->hInfo);

  lpbiOut->biHeight    = lHeight;
  lpbiOut->biWidth     = lWidth;
  w.dwImageSize        = (DWORD)(DIBRowStride(lWidth, wBitCount) * lHeight);
  lpbiOut->biSizeImage = w.dwImageSize;
  // The counts describe the table written: one beyond it (any at 24 bits,
  // where none is written) would make other readers refuse the file.
  if (lpbiOut->biClrUsed > w.dwTableSize / 4)
    lpbiOut->biClrUsed = 0;
  if (lpbiOut->biClrImportant > w.dwTableSize / 4)
    lpbiOut->biClrImportant = 0;
  return DIB_OK;
}

// The new pixel block, resampled from the source's.
WORD ScalePixels(DIBWriting &w, const DIBIMAGE *lpImage, LONG lWidth,
                 LONG lHeight, LONG lSrcWidth, LONG lSrcHeight,
                 WORD wBitCount) {
  // Zero-filled: the resampler never writes the row padding.
  w.hOutBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, w.dwImageSize);
  if (!w.hOutBits)
    return DIB_ERR_MEMORY;
  const BYTE *lpSrcBits = (const BYTE *)GlobalLock(lpImage->hBits);
  w.lpOutBits           = (LPBYTE)GlobalLock(w.hOutBits);

  // DIB_ERR_MEMORY when the resampler's column map could not be
  // allocated: nothing is created then.
  WORD code = ScaleDIBBits(w.lpOutBits, (WORD)lWidth, (WORD)lHeight, lpSrcBits,
                           (WORD)lSrcWidth, (WORD)lSrcHeight, wBitCount);
  GlobalUnlock(lpImage->hBits);
  return code;
}

// The file header, the header block and the pixels, into the open new
// file. The header block is released once written, whatever the write
// gave.
WORD WriteParts(DIBWriting &w) {
  BYTE fileHeader[FILE_HEADER_SIZE];
  DWORD dwOffBits = w.dwTableSize + 54;
  PutLE16(fileHeader + 0, BFT_BITMAP);                // bfType
  PutLE32(fileHeader + 2, dwOffBits + w.dwImageSize); // bfSize
  PutLE16(fileHeader + 6, 0);                         // bfReserved1
  PutLE16(fileHeader + 8, 0);                         // bfReserved2
  PutLE32(fileHeader + 10, dwOffBits);                // bfOffBits

  WORD code = WriteExact(w.hFile, fileHeader, FILE_HEADER_SIZE);
  if (code != DIB_OK)
    return code;

  code = WriteExact(w.hFile, w.lpOutInfo,
                    (UINT)(INFO_HEADER_SIZE + w.dwTableSize));
  ReleaseBlock(w.hOutInfo);
  w.hOutInfo = 0;
  if (code != DIB_OK)
    return code;

  // The pixels in one call of a 32-bit count instead of 32 KB pieces: a
  // conversion then costs little more than its file transfers. The count
  // is read as _lwrite's is: below the one asked for, the disk is full;
  // otherwise HFILE_ERROR is an error. Read unsigned, HFILE_ERROR lies
  // above any block's size, so it never passes for a short count.
  DWORD dwWritten = (DWORD)_hwrite(w.hFile, w.lpOutBits, (LONG)w.dwImageSize);
  return dwWritten < w.dwImageSize         ? DIB_ERR_DISKFULL
         : dwWritten == (DWORD)HFILE_ERROR ? DIB_ERR_WRITE
                                           : DIB_OK;
}

} // namespace

WORD WriteScaledDIBFile(LPCSTR lpszPath, const DIBIMAGE *lpImage, LONG lWidth,
                        LONG lHeight) {
  DIBWriting w;
  LONG lSrcWidth, lSrcHeight;
  WORD wBitCount, code;

  // A loaded picture may be of any size the reader could allocate; one
  // the resampler cannot take, or a new size it cannot make, is refused
  // before anything is allocated or created.
  LPBYTE lpSrcInfo = (LPBYTE)GlobalLock(lpImage->hInfo);
  if (!lpSrcInfo)
    return DIB_ERR_MEMORY;
  lSrcWidth  = ((LPBITMAPINFOHEADER)lpSrcInfo)->biWidth;
  lSrcHeight = ((LPBITMAPINFOHEADER)lpSrcInfo)->biHeight;
  wBitCount  = ((LPBITMAPINFOHEADER)lpSrcInfo)->biBitCount;
  GlobalUnlock(lpImage->hInfo);
  if (!DIBSizeInRange(lSrcWidth, lSrcHeight, wBitCount) ||
      !DIBSizeInRange(lWidth, lHeight, wBitCount))
    return DIB_ERR_SIZE;

  if ((code = BuildHeader(w, lpImage, lWidth, lHeight, wBitCount)) != DIB_OK ||
      (code = ScalePixels(w, lpImage, lWidth, lHeight, lSrcWidth, lSrcHeight,
                          wBitCount)) != DIB_OK)
    goto fail;

  // Created only now that the whole picture is in memory. Only a regular
  // file, or a new one, is replaced: a pipe, a device or a folder is
  // refused here.
  w.hFile = _lcreattemp(lpszPath, w.szTempName);
  if (w.hFile == HFILE_ERROR) {
    code = DIB_ERR_CREATE;
    goto fail;
  }
  if ((code = WriteParts(w)) != DIB_OK)
    goto fail;

  ReleaseBlock(w.hOutBits);
  // Closed first: a close that fails may have lost bytes.
  if (_lclose(w.hFile) == HFILE_ERROR) {
    _lremove(w.szTempName);
    return DIB_ERR_WRITE;
  }
  if (_lreplace(w.szTempName, lpszPath) == HFILE_ERROR) {
    _lremove(w.szTempName);
    return DIB_ERR_CREATE;
  }
  return DIB_OK;

fail:
  if (w.hOutBits)
    ReleaseBlock(w.hOutBits);
  if (w.hOutInfo)
    ReleaseBlock(w.hOutInfo);
  // A failed output: the new file is removed and closed, the target left.
  // Removed first, so that nothing is flushed to disk for it.
  if (w.hFile != HFILE_ERROR) {
    _lremove(w.szTempName);
    _lclose(w.hFile);
  }
  return code;
}
