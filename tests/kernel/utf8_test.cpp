// utf8_test.cpp - the one UTF-8 reader on well-formed and broken
// sequences, as text drawing, keyboard input, the file dialogs' name order
// and the resource compiler read them; code point stepping and encoding.
#include "utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using win16::utf8::Read;
using win16::utf8::Sequence;

struct ReadCase {
  const char *what;
  std::string bytes;
  int length;      // what the lead announces
  int read;        // bytes taken
  bool complete;   // keyboard input and the resource compiler take it
  bool wellFormed; // text drawing takes it
  uint32_t value;  // checked when complete
};

const ReadCase kReadCases[] = {
    {"ASCII", "A", 1, 1, true, true, 'A'},
    {"two bytes", "\xC3\xA9", 2, 2, true, true, 0xE9},
    {"three bytes", "\xE2\x82\xAC", 3, 3, true, true, 0x20AC},
    {"four bytes", "\xF0\x9F\x98\x80", 4, 4, true, true, 0x1F600},
    {"last scalar", "\xF4\x8F\xBF\xBF", 4, 4, true, true, 0x10FFFF},
    {"overlong NUL", "\xC0\x80", 2, 2, true, false, 0},
    {"overlong slash", "\xE0\x80\xAF", 3, 3, true, false, 0x2F},
    {"overlong four", "\xF0\x80\x80\x80", 4, 4, true, false, 0},
    {"surrogate high", "\xED\xA0\x80", 3, 3, true, false, 0xD800},
    {"surrogate low", "\xED\xBF\xBF", 3, 3, true, false, 0xDFFF},
    {"past U+10FFFF", "\xF4\x90\x80\x80", 4, 4, true, false, 0x110000},
    {"lead F5", "\xF5\x80\x80\x80", 4, 4, true, false, 0x140000},
    {"lead F7", "\xF7\xBF\xBF\xBF", 4, 4, true, false, 0x1FFFFF},
    {"lead F8", "\xF8\x80\x80\x80", 0, 1, false, false, 0},
    {"lead FF", "\xFF", 0, 1, false, false, 0},
    {"stray continuation", "\x80\x80", 0, 1, false, false, 0},
    {"cut two", "\xC3", 2, 1, false, false, 0},
    {"cut three after two", "\xE2\x82", 3, 2, false, false, 0},
    {"cut four after three", "\xF0\x9F\x98", 4, 3, false, false, 0},
    {"broken by ASCII",
     "\xE2"
     "A\xAC",
     3, 1, false, false, 0},
    {"broken by a lead", "\xF0\x9F\xC3\xA9", 4, 2, false, false, 0},
    {"broken by NUL", std::string("\xE2\x82\0", 3), 3, 2, false, false, 0},
};

TEST(Utf8Read, WellFormedAndBrokenSequences) {
  for (const ReadCase &c : kReadCases) {
    Sequence s = Read((const unsigned char *)c.bytes.data(), c.bytes.size());
    EXPECT_EQ(s.length, c.length) << c.what;
    EXPECT_EQ(s.read, c.read) << c.what;
    EXPECT_EQ(s.Complete(), c.complete) << c.what;
    EXPECT_EQ(s.WellFormed(), c.wellFormed) << c.what;
    if (c.complete) {
      EXPECT_EQ(s.value, c.value) << c.what;
    }
  }
}

// A NUL-terminated string may be read with any length: the NUL ends a
// sequence like any byte that does not continue it.
TEST(Utf8Read, StopsAtTheNulOfAString) {
  const char text[] = "\xF0\x9F";
  Sequence s        = Read((const unsigned char *)text, SIZE_MAX);
  EXPECT_EQ(s.read, 2);
  EXPECT_FALSE(s.Complete());
}

TEST(Utf8Read, NothingToRead) {
  Sequence s = Read((const unsigned char *)"", 0);
  EXPECT_EQ(s.read, 0);
  EXPECT_FALSE(s.Complete());
}

// The file dialogs read F8..FF as four-byte leads, as they always have.
TEST(Utf8Read, ReadAsTakesTheCallersLength) {
  const unsigned char bytes[] = {0xF9, 0x80, 0x80, 0x81};
  Sequence s                  = win16::utf8::ReadAs(bytes, 4, 4);
  EXPECT_TRUE(s.Complete());
  EXPECT_EQ(s.value, 0x40001u);
  s = win16::utf8::ReadAs(bytes, 3, 4);
  EXPECT_FALSE(s.Complete());
  EXPECT_EQ(s.read, 3);
}

TEST(Utf8Step, StepsOverContinuationBytes) {
  // a, e-acute, a stray continuation, the euro sign
  const std::string s = "a\xC3\xA9\x80\xE2\x82\xAC";
  struct {
    size_t pos, next, prev, start;
  } cases[] = {
      {0, 1, 0, 0}, {1, 4, 0, 1}, {2, 4, 1, 1},
      {3, 4, 1, 1}, {4, 7, 1, 4}, {7, 7, 4, 7},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(win16::utf8::NextCodePoint(s, c.pos), c.next) << c.pos;
    EXPECT_EQ(win16::utf8::PrevCodePoint(s, c.pos), c.prev) << c.pos;
    EXPECT_EQ(win16::utf8::CodePointStart(s, c.pos), c.start) << c.pos;
  }
  EXPECT_EQ(win16::utf8::PrevCodePoint(s, 99), 4u);
  EXPECT_EQ(win16::utf8::NextCodePoint("", 0), 0u);
}

TEST(Utf8Encode, EachLengthAndTheReplacement) {
  struct {
    uint32_t cp;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto &c : cases) {
    std::string out = win16::utf8::Encode(c.cp);
    EXPECT_EQ(out, c.bytes) << std::hex << c.cp;
    Sequence back = Read((const unsigned char *)out.data(), out.size());
    EXPECT_TRUE(back.WellFormed()) << std::hex << c.cp;
  }
}

} // namespace
