// scaledib.cpp - the nearest-neighbour resampler: ScaleDIBBits walks the
// source rows, ScaleDIBRow the pixels of one row, CopyDIBPixel copies one
// pixel of 1, 4, 8 or 24 bits.
//
// Along each axis the ratio destination / source is split once into a
// whole factor and a fraction in millionths; an accumulator in millionths
// decides when a pixel or row is emitted once more than the whole factor
// says. ScaleDIBRow picks a row walk made for its bit count, into which
// the pixel copy is inlined, so that the per-pixel switch folds away; the
// mapping stays exactly the plain one.
#include "dib.h"

#include <math.h>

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

// The same copy for 1 and 4 bits, into the register that holds the
// destination byte: a run of pixels into one byte costs no memory round
// trip per pixel. Bits the pixel does not own keep their value.
template <WORD kBits>
ALWAYS_INLINE BYTE CopySubBytePixel(BYTE destByte, DWORD dwDestBit,
                                    const BYTE *__restrict lpSrcRow,
                                    DWORD dwSrcBit) {
  BYTE src = lpSrcRow[dwSrcBit >> 3];
  if (kBits == 1) {
    // Shifts, not a test of the bit: picture bits are too irregular to
    // predict.
    unsigned destShift = 7 - (dwDestBit & 7);
    unsigned bit       = (src >> (7 - (dwSrcBit & 7))) & 1;
    return (BYTE)((destByte & ~(1u << destShift)) | (bit << destShift));
  }
  unsigned srcShift  = (dwSrcBit & 7) == 0 ? 4 : 0;
  unsigned destShift = (dwDestBit & 7) == 0 ? 4 : 0;
  unsigned nibble    = (src >> srcShift) & 0x0F;
  return (BYTE)((destByte & ~(0x0F << destShift)) | (nibble << destShift));
}

// Where the pixels of a row go. For 8 and 24 bits each pixel is stored
// at once. For 1 and 4 bits the byte being filled is built in a register
// and stored after every pixel, so that no pixel waits for the previous
// one's store to be read back. The row is zero-filled and written left to
// right, so a byte begun from 0 ends as pixel-by-pixel copies leave it.
template <WORD kBits, bool kSubByte = (kBits < 8)> struct RowSink {
  LPBYTE lpDestRow;
  explicit RowSink(LPBYTE row) : lpDestRow(row) {}
  ALWAYS_INLINE void Put(DWORD dwDestBit, const BYTE *__restrict lpSrcRow,
                         DWORD dwSrcBit) {
    CopyPixel(lpDestRow, dwDestBit, lpSrcRow, dwSrcBit, kBits);
  }
};

template <WORD kBits> struct RowSink<kBits, true> {
  LPBYTE lpDestRow;
  BYTE current = 0;
  explicit RowSink(LPBYTE row) : lpDestRow(row) {}
  ALWAYS_INLINE void Put(DWORD dwDestBit, const BYTE *__restrict lpSrcRow,
                         DWORD dwSrcBit) {
    BYTE begun = (dwDestBit & 7) == 0 ? 0 : current;
    current    = CopySubBytePixel<kBits>(begun, dwDestBit, lpSrcRow, dwSrcBit);
    lpDestRow[dwDestBit >> 3] = current;
  }
};

template <WORD kBits>
ALWAYS_INLINE void ScaleRow(LPBYTE __restrict lpDestRow, WORD wDestWidth,
                            const BYTE *__restrict lpSrcRow, WORD wSrcWidth,
                            WORD wWholeAcross, DWORD dwFractionAcross) {
  // Afresh for every row, so that every row maps its columns alike. The
  // counters stay below 32768, so native-width ones count alike.
  DWORD dwAccumulator = 0;
  unsigned nEmitted   = 0;
  DWORD dwSrcBit = 0, dwDestBit = 0;
  RowSink<kBits> sink(lpDestRow);
  for (unsigned x = 0; x < wSrcWidth; x++) {
    // Not checked against the width: the whole factor never overshoots.
    for (unsigned k = 0; k < wWholeAcross; k++) {
      sink.Put(dwDestBit, lpSrcRow, dwSrcBit);
      dwDestBit += kBits;
    }
    nEmitted += wWholeAcross;
    dwAccumulator += dwFractionAcross;
    if (dwAccumulator >= MILLION && nEmitted < wDestWidth) {
      sink.Put(dwDestBit, lpSrcRow, dwSrcBit);
      dwDestBit += kBits;
      nEmitted++;
      dwAccumulator -= MILLION;
    }
    dwSrcBit += kBits;
  }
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

void ScaleDIBRow(LPBYTE lpDestRow, WORD wDestWidth, const BYTE *lpSrcRow,
                 WORD wSrcWidth, WORD wBitCount, WORD wWholeAcross,
                 DWORD dwFractionAcross) {
  switch (wBitCount) {
  case 1:
    ScaleRow<1>(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wWholeAcross,
                dwFractionAcross);
    break;
  case 4:
    ScaleRow<4>(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wWholeAcross,
                dwFractionAcross);
    break;
  case 8:
    ScaleRow<8>(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wWholeAcross,
                dwFractionAcross);
    break;
  case 24:
    ScaleRow<24>(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wWholeAcross,
                 dwFractionAcross);
    break;
  default:
    // Walked, but nothing is copied.
    break;
  }
}

void ScaleDIBBits(LPBYTE lpDest, WORD wDestWidth, WORD wDestHeight,
                  const BYTE *lpSrc, WORD wSrcWidth, WORD wSrcHeight,
                  WORD wBitCount) {
  WORD wWholeAcross, wWholeDown;
  DWORD dwFractionAcross, dwFractionDown;
  SplitScaleRatio(wDestWidth, wSrcWidth, &wWholeAcross, &dwFractionAcross);
  SplitScaleRatio(wDestHeight, wSrcHeight, &wWholeDown, &dwFractionDown);

  WORD wSrcStride  = (WORD)DIBRowStride((int16_t)wSrcWidth, wBitCount);
  WORD wDestStride = (WORD)DIBRowStride((int16_t)wDestWidth, wBitCount);

  DWORD dwAccumulator  = 0;
  WORD wRowsEmitted    = 0;
  const BYTE *lpSrcRow = lpSrc;
  LPBYTE lpDestRow     = lpDest;
  for (WORD y = 0; y < wSrcHeight; y++) {
    // Not checked against the height: the whole factor never overshoots.
    // A repeated row is resampled again, not copied.
    for (WORD k = 0; k < wWholeDown; k++) {
      ScaleDIBRow(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wBitCount,
                  wWholeAcross, dwFractionAcross);
      lpDestRow += wDestStride;
      wRowsEmitted++;
    }
    dwAccumulator += dwFractionDown;
    if (dwAccumulator >= MILLION && wRowsEmitted < wDestHeight) {
      ScaleDIBRow(lpDestRow, wDestWidth, lpSrcRow, wSrcWidth, wBitCount,
                  wWholeAcross, dwFractionAcross);
      lpDestRow += wDestStride;
      wRowsEmitted++;
      dwAccumulator -= MILLION;
    }
    // A row that a shrink leaves out costs only the accumulator step.
    lpSrcRow += wSrcStride;
  }
}
