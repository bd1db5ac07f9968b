// rledib.cpp - DecodeRLEBits: the run-length encodings of 8- and 4-bit
// DIBs, decoded into a plain pixel block.
//
// The stream is read in the usual pieces of 32768 bytes into a working
// block and taken one byte at a time, so runs and escapes may straddle
// pieces. Every pixel is placed through a row and column that have been
// tested against the picture: no count or move in the stream can reach
// outside the block.
#include "dib.h"

namespace {

#define RLE_ESCAPE 0
#define RLE_END_OF_LINE 0
#define RLE_END_OF_BITMAP 1
#define RLE_DELTA 2

typedef struct tagRLESTREAM {
  HFILE hFile;
  LPBYTE lpBuf; // one piece of the stream
  UINT cbHave;  // bytes of the piece in lpBuf
  UINT iNext;   // the next of them to take
  BOOL bLast;   // a read came back short: nothing follows cbHave
  BOOL bError;  // a read reported an error
} RLESTREAM;

// The stream's next byte, or -1 once it has ended or a read has failed.
int NextByte(RLESTREAM *lpStream) {
  if (lpStream->iNext == lpStream->cbHave) {
    if (lpStream->bLast)
      return -1;
    UINT got = _lread(lpStream->hFile, lpStream->lpBuf, DIB_CHUNK_SIZE);
    // A short piece is the stream's last; 0xFFFF, above any count asked
    // for, is an error.
    if (got < DIB_CHUNK_SIZE) {
      lpStream->bLast = TRUE;
    } else if (got == 0xFFFF) {
      lpStream->bLast  = TRUE;
      lpStream->bError = TRUE;
      return -1;
    }
    lpStream->cbHave = got;
    lpStream->iNext  = 0;
    if (got == 0)
      return -1;
  }
  return lpStream->lpBuf[lpStream->iNext++];
}

// Where the next pixel goes. Pixels right of the row's end are dropped;
// x stops at the width, so no run or move can make it wrap.
typedef struct tagRLECURSOR {
  LPBYTE lpBits;
  DWORD dwStride, dwWidth, dwHeight;
  DWORD x, y; // y counts rows from the bottom, as the block stores them
  WORD wBitCount;
} RLECURSOR;

void PutPixel(RLECURSOR *lpCur, BYTE value) {
  if (lpCur->x >= lpCur->dwWidth)
    return;
  LPBYTE lpRow = lpCur->lpBits + lpCur->y * lpCur->dwStride;
  if (lpCur->wBitCount == 8) {
    lpRow[lpCur->x] = value;
  } else {
    LPBYTE p = lpRow + (lpCur->x >> 1);
    if (lpCur->x & 1)
      *p = (BYTE)((*p & 0xF0) | (value & 0x0F));
    else
      *p = (BYTE)((*p & 0x0F) | (value << 4));
  }
  lpCur->x++;
}

// Pixel i of a run or of literal bytes: RLE4 takes the high nibble first.
BYTE PixelOf(int byte, int i, WORD wBitCount) {
  if (wBitCount == 8)
    return (BYTE)byte;
  return (BYTE)((i & 1) ? (byte & 0x0F) : (byte >> 4));
}

} // namespace

WORD DecodeRLEBits(HFILE hFile, LPBYTE lpBits, LONG lWidth, LONG lHeight,
                   WORD wBitCount) {
  HGLOBAL hBuf;
  RLESTREAM stream;
  RLECURSOR cur;
  BOOL bDone = FALSE;

  hBuf = GlobalAlloc(GMEM_MOVEABLE, DIB_CHUNK_SIZE);
  if (!hBuf)
    return DIB_ERR_MEMORY;
  stream.hFile  = hFile;
  stream.lpBuf  = (LPBYTE)GlobalLock(hBuf);
  stream.cbHave = 0;
  stream.iNext  = 0;
  stream.bLast  = FALSE;
  stream.bError = FALSE;

  cur.lpBits    = lpBits;
  cur.dwStride  = (DWORD)DIBRowStride(lWidth, wBitCount);
  cur.dwWidth   = (DWORD)lWidth;
  cur.dwHeight  = (DWORD)lHeight;
  cur.x         = 0;
  cur.y         = 0;
  cur.wBitCount = wBitCount;

  while (!bDone) {
    int count = NextByte(&stream);
    int code  = count < 0 ? -1 : NextByte(&stream);
    if (code < 0)
      break; // ended before its end-of-bitmap mark
    if (count != RLE_ESCAPE) {
      for (int i = 0; i < count; i++)
        PutPixel(&cur, PixelOf(code, i, wBitCount));
      continue;
    }
    if (code == RLE_END_OF_LINE) {
      cur.x = 0;
      cur.y++;
      bDone = cur.y >= cur.dwHeight; // a line end beyond the last row
    } else if (code == RLE_END_OF_BITMAP) {
      bDone = TRUE;
    } else if (code == RLE_DELTA) {
      int dx = NextByte(&stream);
      int dy = dx < 0 ? -1 : NextByte(&stream);
      if (dy < 0)
        break;
      cur.x += (DWORD)dx;
      if (cur.x > cur.dwWidth)
        cur.x = cur.dwWidth;
      cur.y += (DWORD)dy;
      bDone = cur.y >= cur.dwHeight; // a move beyond the last row
    } else {
      // code literal pixels, their bytes padded to an even count.
      int byte = 0, cbLiteral = 0;
      for (int i = 0; i < code && byte >= 0; i++) {
        if (wBitCount == 8 || (i & 1) == 0) {
          byte = NextByte(&stream);
          cbLiteral++;
        }
        if (byte >= 0)
          PutPixel(&cur, PixelOf(byte, i, wBitCount));
      }
      if (byte < 0)
        break;
      if (cbLiteral & 1)
        NextByte(&stream); // a pad missing at the end shows up next time
    }
  }

  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (stream.bError)
    return DIB_ERR_READ;
  return bDone ? DIB_OK : DIB_ERR_EOF;
}
