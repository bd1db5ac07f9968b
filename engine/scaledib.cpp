// scaledib.cpp - the nearest-neighbour resampler: ScaleDIBBits walks the
// source rows, ScaleDIBRow fills one destination row, CopyDIBPixel copies
// one pixel of 1, 4, 8 or 24 bits.
//
// Along each axis the ratio destination / source is split once into a
// whole factor and a fraction in millionths; an accumulator in millionths
// decides when a pixel or row is emitted once more than the whole factor
// says. Every row maps its columns alike, so the walk across is made once
// per conversion, into a column map, and ScaleDIBRow gathers each row
// through it with a loop made for its bit count. The mapping stays
// exactly the plain one.
#include "dib.h"

#include <math.h>
#include <string.h>

namespace {

#define MILLION 1000000u

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

// The two rows are never the same memory: the destination is a block of
// its own.
ALWAYS_INLINE void CopyPixel(LPBYTE __restrict lpDestRow, DWORD dwDestBit,
                             const BYTE *__restrict lpSrcRow, DWORD dwSrcBit,
                             WORD wBitCount) {
  LPBYTE __restrict lpDest     = lpDestRow + (dwDestBit >> 3);
  const BYTE *__restrict lpSrc = lpSrcRow + (dwSrcBit >> 3);
  switch (wBitCount) {
  case 1: {
    // The destination bit is cleared, then set if the source bit is: one
    // store of the combined byte.
    BYTE destMask = (BYTE)(0x80 >> (dwDestBit & 7));
    BYTE srcMask  = (BYTE)(0x80 >> (dwSrcBit & 7));
    BYTE set      = (BYTE)((*lpSrc & srcMask) ? destMask : 0);
    *lpDest       = (BYTE)((*lpDest & (BYTE)~destMask) | set);
    break;
  }
  case 4: {
    // A pixel whose bit offset is a multiple of 8 is the high nibble; the
    // source nibble moves to the destination nibble's place.
    unsigned srcShift  = (dwSrcBit & 7) == 0 ? 4 : 0;
    unsigned destShift = (dwDestBit & 7) == 0 ? 4 : 0;
    unsigned nibble    = (*lpSrc >> srcShift) & 0x0F;
    *lpDest = (BYTE)((*lpDest & ~(0x0F << destShift)) | (nibble << destShift));
    break;
  }
  case 8:
    *lpDest = *lpSrc;
    break;
  case 24:
    lpDest[0] = lpSrc[0];
    lpDest[1] = lpSrc[1];
    lpDest[2] = lpSrc[2];
    break;
  default:
    // Nothing is copied: the destination keeps its zeros.
    break;
  }
}

// Unpacks a row of 1 or 4 bits to one byte per pixel, a whole source
// byte at a time, so that gathering a pixel is one load, not a shift by
// a position found in the map. Writes whole groups of 8 bytes: the room
// behind the last pixel is part of the work area.
template <WORD kBits>
ALWAYS_INLINE void UnpackRow(LPBYTE __restrict lpPixels,
                             const BYTE *__restrict lpSrcRow, WORD wSrcWidth) {
  if (kBits == 1) {
    unsigned nBytes = (wSrcWidth + 7u) / 8;
    for (unsigned i = 0; i < nBytes; i++) {
      // Bit 7 - k of the byte to byte k of the word, as 0 or 1: each
      // byte keeps one bit of the spread copies, which adding 0x7F moves
      // to the byte's top without a carry into its neighbour.
      uint64_t spread = ((uint64_t)lpSrcRow[i] * 0x0101010101010101ull) &
                        0x0102040810204080ull;
      uint64_t pixels =
          ((spread + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
      memcpy(lpPixels + 8 * i, &pixels, 8);
    }
  } else {
    unsigned nBytes = (wSrcWidth + 1u) / 2;
    for (unsigned i = 0; i < nBytes; i++) {
      lpPixels[2 * i]     = (BYTE)(lpSrcRow[i] >> 4);
      lpPixels[2 * i + 1] = (BYTE)(lpSrcRow[i] & 0x0F);
    }
  }
}

// At 1 and 4 bits the destination is built a whole byte at a time, the
// leftmost pixel in the high bits. The last byte of a row gets zeros
// behind its last pixel: that is its padding, which stays zero.
template <WORD kBits>
ALWAYS_INLINE void GatherSubByte(LPBYTE __restrict lpDestRow, WORD wDestWidth,
                                 const BYTE *__restrict lpPixels,
                                 const DWORD *__restrict lpColumnMap) {
  const unsigned kPerByte = 8 / kBits;
  unsigned nFull          = wDestWidth / kPerByte;
  unsigned nLeft          = wDestWidth % kPerByte;
  const DWORD *lpMap      = lpColumnMap;
  for (unsigned i = 0; i < nFull; i++, lpMap += kPerByte) {
    unsigned byte = 0;
    if (kBits == 1)
      byte = lpPixels[lpMap[0]] << 7 | lpPixels[lpMap[1]] << 6 |
             lpPixels[lpMap[2]] << 5 | lpPixels[lpMap[3]] << 4 |
             lpPixels[lpMap[4]] << 3 | lpPixels[lpMap[5]] << 2 |
             lpPixels[lpMap[6]] << 1 | lpPixels[lpMap[7]];
    else
      byte = lpPixels[lpMap[0]] << 4 | lpPixels[lpMap[1]];
    lpDestRow[i] = (BYTE)byte;
  }
  if (nLeft != 0) {
    unsigned byte = 0;
    for (unsigned k = 0; k < nLeft; k++)
      byte = (byte << kBits) | lpPixels[lpMap[k]];
    lpDestRow[nFull] = (BYTE)(byte << (kBits * (kPerByte - nLeft)));
  }
}

// Where a column map entry points: a byte offset into the row, which at
// 1 and 4 bits is the row unpacked to a byte per pixel.
DWORD MapUnit(WORD wBitCount) {
  return wBitCount == 24 ? 3 : 1;
}

} // namespace

void SplitScaleRatio(WORD wDestSize, WORD wSrcSize, WORD *lpwWhole,
                     DWORD *lpdwFraction) {
  // Double precision only here, once per axis. The fraction comes from
  // the double's base-2 value: 1024 / 640 gives 600001, not 600000.
  double ratio    = (double)(int16_t)wDestSize / (double)(int16_t)wSrcSize;
  double whole    = floor(ratio);
  double fraction = (ratio - whole) * 1000000.0;
  *lpwWhole       = (WORD)whole;
  *lpdwFraction   = (DWORD)ceil(fraction);
}

void CopyDIBPixel(LPBYTE lpDestRow, DWORD dwDestBit, const BYTE *lpSrcRow,
                  DWORD dwSrcBit, WORD wBitCount) {
  CopyPixel(lpDestRow, dwDestBit, lpSrcRow, dwSrcBit, wBitCount);
}

void MapDIBColumns(DWORD *lpColumnMap, WORD wDestWidth, WORD wSrcWidth,
                   WORD wBitCount, WORD wWholeAcross, DWORD dwFractionAcross) {
  // The walk along a row: the accumulator starts afresh for every row,
  // so every row maps its columns alike and one walk serves them all.
  // The counters stay below 32768, so native-width ones count alike.
  DWORD dwAccumulator = 0;
  unsigned nEmitted   = 0;
  DWORD dwSrcPlace    = 0;
  DWORD dwUnit        = MapUnit(wBitCount);
  for (unsigned x = 0; x < wSrcWidth; x++) {
    // Not checked against the width: the whole factor never overshoots.
    // The map is, all the same: it holds the destination width alone.
    for (unsigned k = 0; k < wWholeAcross; k++, nEmitted++)
      if (nEmitted < wDestWidth)
        lpColumnMap[nEmitted] = dwSrcPlace;
    dwAccumulator += dwFractionAcross;
    if (dwAccumulator >= MILLION && nEmitted < wDestWidth) {
      lpColumnMap[nEmitted++] = dwSrcPlace;
      dwAccumulator -= MILLION;
    }
    dwSrcPlace += dwUnit;
  }
}

void ScaleDIBRow(LPBYTE lpDestRow, WORD wDestWidth, const BYTE *lpSrcRow,
                 WORD wSrcWidth, const DWORD *lpColumnMap, LPBYTE lpPixels,
                 WORD wBitCount) {
  // The two rows are never the same memory: the destination is a block
  // of its own.
  LPBYTE __restrict lpDest     = lpDestRow;
  const BYTE *__restrict lpSrc = lpSrcRow;
  switch (wBitCount) {
  case 1:
    UnpackRow<1>(lpPixels, lpSrc, wSrcWidth);
    GatherSubByte<1>(lpDest, wDestWidth, lpPixels, lpColumnMap);
    break;
  case 4:
    UnpackRow<4>(lpPixels, lpSrc, wSrcWidth);
    GatherSubByte<4>(lpDest, wDestWidth, lpPixels, lpColumnMap);
    break;
  case 8:
    for (unsigned x = 0; x < wDestWidth; x++)
      lpDest[x] = lpSrc[lpColumnMap[x]];
    break;
  case 24:
    for (unsigned x = 0; x < wDestWidth; x++, lpDest += 3) {
      const BYTE *lpPixel = lpSrc + lpColumnMap[x];
      lpDest[0]           = lpPixel[0];
      lpDest[1]           = lpPixel[1];
      lpDest[2]           = lpPixel[2];
    }
    break;
  default:
    // Nothing is copied: the destination keeps its zeros.
    break;
  }
}

WORD ScaleDIBBits(LPBYTE lpDest, WORD wDestWidth, WORD wDestHeight,
                  const BYTE *lpSrc, WORD wSrcWidth, WORD wSrcHeight,
                  WORD wBitCount) {
  WORD wWholeAcross, wWholeDown;
  DWORD dwFractionAcross, dwFractionDown;
  SplitScaleRatio(wDestWidth, wSrcWidth, &wWholeAcross, &dwFractionAcross);
  SplitScaleRatio(wDestHeight, wSrcHeight, &wWholeDown, &dwFractionDown);

  WORD wSrcStride  = (WORD)DIBRowStride((int16_t)wSrcWidth, wBitCount);
  WORD wDestStride = (WORD)DIBRowStride((int16_t)wDestWidth, wBitCount);

  // The resampler's one allocation, made and released in this call: the
  // column map (at most 32767 entries of 4 bytes) and room for a source
  // row unpacked to a byte per pixel (at most 32768 bytes). Walking the
  // row once per conversion instead of once per row is what makes a
  // conversion cost little more than its file transfers.
  DWORD dwMapSize    = (DWORD)wDestWidth * 4;
  DWORD dwPixelsSize = ((DWORD)wSrcWidth + 7) & ~(DWORD)7;
  HGLOBAL hColumnMap = GlobalAlloc(GMEM_MOVEABLE, dwMapSize + dwPixelsSize);
  if (!hColumnMap)
    return DIB_ERR_MEMORY;
  DWORD *lpColumnMap = (DWORD *)GlobalLock(hColumnMap);
  LPBYTE lpPixels    = (LPBYTE)lpColumnMap + dwMapSize;
  MapDIBColumns(lpColumnMap, wDestWidth, wSrcWidth, wBitCount, wWholeAcross,
                dwFractionAcross);

  DWORD dwAccumulator  = 0;
  WORD wRowsEmitted    = 0;
  const BYTE *lpSrcRow = lpSrc;
  LPBYTE lpDestRow     = lpDest;
  for (WORD y = 0; y < wSrcHeight; y++) {
    // Not checked against the height: the whole factor never overshoots.
    // A source row emitted again is a copy of the row just written.
    WORD wTimes = wWholeDown;
    dwAccumulator += dwFractionDown;
    if (dwAccumulator >= MILLION && wRowsEmitted + wWholeDown < wDestHeight) {
      wTimes++;
      dwAccumulator -= MILLION;
    }
    for (WORD k = 0; k < wTimes; k++) {
      if (k == 0)
        ScaleDIBRow(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, lpColumnMap,
                    lpPixels, wBitCount);
      else
        memcpy(lpDestRow, lpDestRow - wDestStride, wDestStride);
      lpDestRow += wDestStride;
      wRowsEmitted++;
    }
    // A row that a shrink leaves out costs only the accumulator step.
    lpSrcRow += wSrcStride;
  }

  GlobalUnlock(hColumnMap);
  GlobalFree(hColumnMap);
  return DIB_OK;
}
