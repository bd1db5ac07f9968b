// utf8.h - reading and writing UTF-8, for every part of the stand-in and
// for the resource compiler (header-only, so that a host tool can take it
// without a library).
//
// Read() says what the bytes are and leaves the judging to the caller:
// text drawing wants only well-formed scalar values, keyboard input takes
// any sequence that is complete, and the file dialogs and the resource
// compiler keep a broken sequence's bytes as they are. Nothing here reads
// past the first byte that cannot continue a sequence, so a string that
// ends in a NUL may be read with any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win16::utf8 {

constexpr bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts: 1 for ASCII, 2 for
// C0..DF, 3 for E0..EF, 4 for F0..F7; 0 for a continuation byte and for
// F8..FF, which start nothing.
constexpr int SequenceLength(unsigned char lead) {
  return lead < 0x80           ? 1
         : (lead >> 5) == 0x6  ? 2
         : (lead >> 4) == 0xE  ? 3
         : (lead >> 3) == 0x1E ? 4
                               : 0;
}

struct Sequence {
  uint32_t value = 0; // what its bits give: not checked for shortest form,
                      // surrogates or range
  int length = 0;     // what the lead announces (0: not a lead)
  int read   = 1;     // the lead and the continuation bytes that follow it,
                      // at most `length`; 1 for a byte that is not a lead

  bool Complete() const { return length > 0 && read == length; }

  // A complete sequence in its shortest form whose value is a Unicode
  // scalar value (at most U+10FFFF, not a surrogate).
  bool WellFormed() const {
    static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    return Complete() && value >= kShortest[length] && value <= 0x10FFFF &&
           !(value >= 0xD800 && value <= 0xDFFF);
  }
};

// The sequence at p (at most n bytes there) read as `length` bytes long,
// for a caller that takes some lead bytes its own way.
inline Sequence ReadAs(const unsigned char *p, size_t n, int length) {
  Sequence s;
  s.length = length;
  if (n == 0)
    s.read = 0;
  if (n == 0 || length <= 0)
    return s;
  s.value = length == 1 ? p[0] : p[0] & (0x7Fu >> length);
  while (s.read < length && (size_t)s.read < n && IsContinuation(p[s.read]))
    s.value = (s.value << 6) | (p[s.read++] & 0x3F);
  return s;
}

// The sequence at p, with at most n bytes there.
inline Sequence Read(const unsigned char *p, size_t n) {
  return ReadAs(p, n, n ? SequenceLength(p[0]) : 0);
}

// Stepping through text by code points, without judging them: a stray
// continuation byte belongs to the code point before it.

// The start of the code point after the one at byte pos.
inline size_t NextCodePoint(const std::string &s, size_t pos) {
  if (pos >= s.size())
    return s.size();
  ++pos;
  while (pos < s.size() && IsContinuation((unsigned char)s[pos]))
    ++pos;
  return pos;
}

// The start of the code point before byte pos.
inline size_t PrevCodePoint(const std::string &s, size_t pos) {
  if (pos == 0)
    return 0;
  if (pos > s.size())
    pos = s.size();
  --pos;
  while (pos > 0 && IsContinuation((unsigned char)s[pos]))
    --pos;
  return pos;
}

// Rounds pos down to the start of a code point.
inline size_t CodePointStart(const std::string &s, size_t pos) {
  if (pos >= s.size())
    return s.size();
  while (pos > 0 && IsContinuation((unsigned char)s[pos]))
    --pos;
  return pos;
}

// The UTF-8 form of a code point; a surrogate or a value past U+10FFFF
// becomes U+FFFD.
inline std::string Encode(uint32_t cp) {
  std::string out;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    cp = 0xFFFD;
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
  return out;
}

} // namespace win16::utf8
