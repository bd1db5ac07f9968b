// bmpbuild.h - BMP files built as bytes, field by field: one builder for
// the tests, the benchmarks and the fuzzer's seeds. Every header field
// can be set, so that valid files and each kind of broken one come from
// the same code. Plain C++, no platform headers.
#pragma once

#include "win16ext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutLE16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutLE32(Bytes &b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
inline uint32_t GetLE16(const Bytes &b, size_t at) {
  return b.at(at) | (uint32_t(b.at(at + 1)) << 8);
}
inline uint32_t GetLE32(const Bytes &b, size_t at) {
  return GetLE16(b, at) | (GetLE16(b, at + 2) << 16);
}

// Bytes in one stored row of pixels: the platform's row rule.
inline size_t BmpRowStride(int width, int bitCount) {
  return size_t(DibRowBytes(width, bitCount));
}

// The fields of a file, each as it is written; the defaults make a valid
// 40-byte-header file with as many table bytes and pixels as given.
struct BmpFields {
  uint32_t headerSize = 40; // 40, 12, 108, 124, or anything to test refusals
  int32_t width = 1, height = 1;
  uint16_t planes = 1, bitCount = 8;
  uint32_t compression = 0, sizeImage = 0;
  int32_t xPels = 0, yPels = 0;
  uint32_t clrUsed = 0, clrImportant = 0;
  Bytes table;          // raw bytes behind the information header
  Bytes gap;            // bytes between the table and the pixels
  Bytes pixels;         // raw pixel bytes
  int64_t offBits = -1; // -1: directly behind table and gap
};

// A V4 or V5 header's bytes behind the first 40: colour masks, colour
// space, gamma and profile fields, all made telling and none of them read.
inline bool IsLaterHeader(uint32_t size) {
  return size == 108 || size == 124;
}

inline Bytes BuildBmp(const BmpFields &s) {
  size_t headerBytes = s.headerSize == 12            ? 12
                       : IsLaterHeader(s.headerSize) ? s.headerSize
                                                     : 40;
  uint32_t off = uint32_t(14 + headerBytes + s.table.size() + s.gap.size());
  if (s.offBits >= 0)
    off = uint32_t(s.offBits);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  PutLE32(b, uint32_t(14 + headerBytes + s.table.size() + s.gap.size() +
                      s.pixels.size())); // bfSize
  PutLE16(b, 0);                         // bfReserved1
  PutLE16(b, 0);                         // bfReserved2
  PutLE32(b, off);                       // bfOffBits
  PutLE32(b, s.headerSize);              // biSize / bcSize
  if (s.headerSize == 12) {
    PutLE16(b, uint16_t(s.width));  // bcWidth
    PutLE16(b, uint16_t(s.height)); // bcHeight
    PutLE16(b, s.planes);           // bcPlanes
    PutLE16(b, s.bitCount);         // bcBitCount
  } else {
    PutLE32(b, uint32_t(s.width));  // biWidth
    PutLE32(b, uint32_t(s.height)); // biHeight
    PutLE16(b, s.planes);           // biPlanes
    PutLE16(b, s.bitCount);         // biBitCount
    PutLE32(b, s.compression);      // biCompression
    PutLE32(b, s.sizeImage);        // biSizeImage
    PutLE32(b, uint32_t(s.xPels));  // biXPelsPerMeter
    PutLE32(b, uint32_t(s.yPels));  // biYPelsPerMeter
    PutLE32(b, s.clrUsed);          // biClrUsed
    PutLE32(b, s.clrImportant);     // biClrImportant
    for (size_t i = 40; i < headerBytes; i++)
      b.push_back(uint8_t(0xC0 ^ i));
  }
  b.insert(b.end(), s.table.begin(), s.table.end());
  b.insert(b.end(), s.gap.begin(), s.gap.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}
