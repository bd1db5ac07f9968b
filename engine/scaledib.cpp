// scaledib.cpp - the nearest-neighbour resampler: ScaleDIBBits walks the
// source rows, ScaleDIBRow fills one destination row, CopyDIBPixel copies
// one pixel of 1, 4, 8 or 24 bits.
//
// Along each axis the ratio destination / source is split once into a
// whole factor and a fraction in millionths; an accumulator in millionths
// decides when a pixel or row is emitted once more than the whole factor
// says. Every row maps its columns alike, so the walk across is made once
// per conversion, into a column map, and ScaleDIBRow gathers each row
// through it with a loop made for its bit count; at 1, 4 and 8 bits,
// where the processor has byte shuffles, 16 pixels at a time straight
// from the packed row. The mapping stays exactly the plain one.
#include "dib.h"

#include <math.h>
#include <string.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define HAVE_BLOCK_GATHER 1
#endif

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

// The pixels of one block straight from the packed source row, OR-ed
// into the zero-filled destination: a block the window cannot hold, or a
// row's last block that stops short of 16 pixels.
template <WORD kBits>
void GatherBlockPixels(LPBYTE __restrict lpDestRow,
                       const BYTE *__restrict lpSrcRow,
                       const DWORD *__restrict lpColumnMap, unsigned nFirst,
                       unsigned nEnd) {
  for (unsigned x = nFirst; x < nEnd; x++) {
    DWORD dwPixel = lpColumnMap[x];
    if (kBits == 8) {
      lpDestRow[x] = lpSrcRow[dwPixel];
    } else if (kBits == 1) {
      unsigned bit = (lpSrcRow[dwPixel >> 3] >> (7 - (dwPixel & 7))) & 1;
      lpDestRow[x >> 3] |= (BYTE)(bit << (7 - (x & 7)));
    } else {
      unsigned nibble =
          (lpSrcRow[dwPixel >> 1] >> ((dwPixel & 1) ? 0 : 4)) & 15;
      lpDestRow[x >> 1] |= (BYTE)(nibble << ((x & 1) ? 0 : 4));
    }
  }
}

#ifdef HAVE_BLOCK_GATHER
bool BlockGatherAvailable() {
  static int s_available = -1;
  if (s_available < 0) {
    __builtin_cpu_init();
    s_available = __builtin_cpu_supports("ssse3") ? 1 : 0;
  }
  return s_available != 0;
}

// Sixteen pixels a step: one byte shuffle brings each pixel's source
// byte to its lane. At 1 bit the lanes hold the pixels of each byte in
// reverse, so that the lanes' top bits, gathered, are the two
// destination bytes; at 4 bits each lane keeps its nibble, and pairs of
// lanes are packed into bytes, the first into the high nibble; at 8 bits
// the lanes are the pixels.
template <WORD kBits>
__attribute__((target("ssse3"))) void
GatherBlocks(LPBYTE __restrict lpDestRow, WORD wDestWidth,
             const BYTE *__restrict lpSrcRow,
             const DWORD *__restrict lpColumnMap,
             const DIBBLOCK *__restrict lpBlocks) {
  unsigned nBlocks   = DIB_BLOCK_COUNT(wDestWidth);
  const __m128i low  = _mm_set1_epi8(0x0F);
  const __m128i pack = _mm_set1_epi16(0x0110); // 16, 1 as signed bytes
  for (unsigned b = 0; b < nBlocks; b++) {
    const DIBBLOCK *lpBlock = &lpBlocks[b];
    if (!lpBlock->wVector) {
      unsigned nEnd = 16 * b + 16 < wDestWidth ? 16 * b + 16 : wDestWidth;
      GatherBlockPixels<kBits>(lpDestRow, lpSrcRow, lpColumnMap, 16 * b, nEnd);
      continue;
    }
    __m128i window =
        _mm_loadu_si128((const __m128i *)(lpSrcRow + lpBlock->wSrcByte));
    __m128i index  = _mm_loadu_si128((const __m128i *)lpBlock->index);
    __m128i select = _mm_loadu_si128((const __m128i *)lpBlock->select);
    __m128i bytes  = _mm_shuffle_epi8(window, index);
    if (kBits == 8) {
      _mm_storeu_si128((__m128i *)(lpDestRow + 16 * b), bytes);
    } else if (kBits == 1) {
      __m128i set = _mm_cmpeq_epi8(_mm_and_si128(bytes, select), select);
      WORD wBits  = (WORD)_mm_movemask_epi8(set);
      memcpy(lpDestRow + 2 * b, &wBits, 2); // lanes 0 to 7 first
    } else {
      __m128i high   = _mm_and_si128(_mm_srli_epi16(bytes, 4), low);
      __m128i nibble = _mm_or_si128(_mm_and_si128(select, high),
                                    _mm_andnot_si128(select, bytes));
      nibble         = _mm_and_si128(nibble, low);
      __m128i pairs  = _mm_maddubs_epi16(nibble, pack);
      _mm_storel_epi64((__m128i *)(lpDestRow + 8 * b),
                       _mm_packus_epi16(pairs, pairs));
    }
  }
}
#endif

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

BOOL MapDIBBlocks(DIBBLOCK *lpBlocks, const DWORD *lpColumnMap, WORD wDestWidth,
                  WORD wSrcWidth, WORD wBitCount) {
#ifdef HAVE_BLOCK_GATHER
  if ((wBitCount != 1 && wBitCount != 4 && wBitCount != 8) ||
      !BlockGatherAvailable())
    return FALSE;
  // The window is read whole, so it must lie inside the source row's
  // stride: never past the last row's end.
  DWORD dwSrcStride = (DWORD)DIBRowStride((int16_t)wSrcWidth, wBitCount);
  unsigned nShift   = wBitCount == 1 ? 3 : wBitCount == 4 ? 1 : 0;
  unsigned nBlocks  = DIB_BLOCK_COUNT(wDestWidth);
  for (unsigned b = 0; b < nBlocks; b++) {
    DIBBLOCK *lpBlock = &lpBlocks[b];
    memset(lpBlock, 0, sizeof *lpBlock);
    // A short last block would store behind the row's last byte.
    if (16 * b + 16 > wDestWidth || dwSrcStride < 16)
      continue;
    const DWORD *lpMap = lpColumnMap + 16 * b;
    DWORD dwFirst      = lpMap[0] >> nShift;
    DWORD dwLast       = lpMap[15] >> nShift;
    DWORD dwBase = dwFirst < dwSrcStride - 16 ? dwFirst : dwSrcStride - 16;
    if (dwLast - dwBase >= 16)
      continue;
    lpBlock->wSrcByte = (WORD)dwBase;
    lpBlock->wVector  = 1;
    for (unsigned lane = 0; lane < 16; lane++) {
      // At 1 bit lane 7 holds the block's first pixel, lane 15 its ninth.
      unsigned x    = wBitCount == 1 ? (lane & 8) + 7 - (lane & 7) : lane;
      DWORD dwPixel = lpMap[x];
      lpBlock->index[lane]  = (BYTE)((dwPixel >> nShift) - dwBase);
      lpBlock->select[lane] = wBitCount == 1   ? (BYTE)(0x80 >> (dwPixel & 7))
                              : wBitCount == 8 ? 0x00
                              : (dwPixel & 1)  ? 0x00
                                               : 0xFF;
    }
  }
  return TRUE;
#else
  (void)lpBlocks;
  (void)lpColumnMap;
  (void)wDestWidth;
  (void)wSrcWidth;
  (void)wBitCount;
  return FALSE;
#endif
}

void ScaleDIBRow(LPBYTE lpDestRow, WORD wDestWidth, const BYTE *lpSrcRow,
                 WORD wSrcWidth, const DWORD *lpColumnMap, LPBYTE lpPixels,
                 const DIBBLOCK *lpBlocks, WORD wBitCount) {
  // The two rows are never the same memory: the destination is a block
  // of its own.
  LPBYTE __restrict lpDest     = lpDestRow;
  const BYTE *__restrict lpSrc = lpSrcRow;
#ifdef HAVE_BLOCK_GATHER
  if (lpBlocks && wBitCount == 1) {
    GatherBlocks<1>(lpDest, wDestWidth, lpSrc, lpColumnMap, lpBlocks);
    return;
  }
  if (lpBlocks && wBitCount == 4) {
    GatherBlocks<4>(lpDest, wDestWidth, lpSrc, lpColumnMap, lpBlocks);
    return;
  }
  if (lpBlocks && wBitCount == 8) {
    GatherBlocks<8>(lpDest, wDestWidth, lpSrc, lpColumnMap, lpBlocks);
    return;
  }
#else
  (void)lpBlocks;
#endif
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
  case 24: {
    // A pixel moves as one 4-byte word wherever its word stays inside the
    // source row: the fourth byte lands on the next destination pixel,
    // which writes over it. The last pixel goes byte by byte, so that the
    // row's padding keeps its zeros.
    DWORD dwSrcStride = (DWORD)DIBRowStride((int16_t)wSrcWidth, 24);
    unsigned x        = 0;
    for (; x + 1 < wDestWidth; x++, lpDest += 3) {
      const BYTE *lpPixel = lpSrc + lpColumnMap[x];
      if (lpColumnMap[x] + 4 <= dwSrcStride) {
        uint32_t dwWord;
        memcpy(&dwWord, lpPixel, 4);
        memcpy(lpDest, &dwWord, 4);
      } else {
        lpDest[0] = lpPixel[0];
        lpDest[1] = lpPixel[1];
        lpDest[2] = lpPixel[2];
      }
    }
    if (x < wDestWidth) {
      const BYTE *lpPixel = lpSrc + lpColumnMap[x];
      lpDest[0]           = lpPixel[0];
      lpDest[1]           = lpPixel[1];
      lpDest[2]           = lpPixel[2];
    }
    break;
  }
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
  // column map (at most 32767 entries of 4 bytes), room for a source row
  // unpacked to a byte per pixel (at most 32768 bytes) and, at 1, 4 and 8
  // bits, the blocks of 16 pixels (at most 2048 of 36 bytes). Walking the
  // row once per conversion instead of once per row is what makes a
  // conversion cost little more than its file transfers.
  DWORD dwMapSize    = (DWORD)wDestWidth * 4;
  DWORD dwPixelsSize = ((DWORD)wSrcWidth + 7) & ~(DWORD)7;
  DWORD dwBlocksSize = wBitCount == 1 || wBitCount == 4 || wBitCount == 8
                           ? DIB_BLOCK_COUNT(wDestWidth) * sizeof(DIBBLOCK)
                           : 0;
  HGLOBAL hColumnMap =
      GlobalAlloc(GMEM_MOVEABLE, dwMapSize + dwPixelsSize + dwBlocksSize);
  if (!hColumnMap)
    return DIB_ERR_MEMORY;
  DWORD *lpColumnMap = (DWORD *)GlobalLock(hColumnMap);
  LPBYTE lpPixels    = (LPBYTE)lpColumnMap + dwMapSize;
  DIBBLOCK *lpBlocks = (DIBBLOCK *)(lpPixels + dwPixelsSize);
  MapDIBColumns(lpColumnMap, wDestWidth, wSrcWidth, wBitCount, wWholeAcross,
                dwFractionAcross);
  if (!MapDIBBlocks(lpBlocks, lpColumnMap, wDestWidth, wSrcWidth, wBitCount))
    lpBlocks = NULL;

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
                    lpPixels, lpBlocks, wBitCount);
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
