// helpers_test.cpp - the module file name, wsprintf against snprintf, the
// lstr calls, the rectangle helpers, MessageBox's console form and the
// tick count.
#include "hooks.h"
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// The program's place: where the kernel says the program is, or in a
// page (no /proc) what WIN16_MODULE names, or on Windows (no /proc
// either) what the C runtime was told at the start.
std::string SelfExe() {
#ifdef __EMSCRIPTEN__
  const char *env = getenv("WIN16_MODULE");
  return env ? env : "";
#elif defined(_WIN32)
  return _pgmptr ? _pgmptr : "";
#else
  // readlink writes no NUL, so the string is built from the returned length. A failure returns -1
  // and gives an empty string, which stops the test at its ASSERT.
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
#endif
}

// The call returns the number of characters copied, without the NUL, so for a large enough buffer
// it equals the length of the path.
TEST(ModuleFileName, FullPathAndCutting) {
  std::string exe = SelfExe();
  ASSERT_FALSE(exe.empty());
  char buf[WIN16_MAX_PATH];
  int n = GetModuleFileName(1, buf, sizeof buf);
  EXPECT_EQ(n, int(exe.size()));
  EXPECT_EQ(std::string(buf), exe);
  char small[8];
  // The X fill proves that a NUL found later was written by the call and was not there by chance.
  memset(small, 'X', sizeof small);
  // Eight bytes hold seven characters and the NUL, so a longer path is cut to its first seven
  // characters.
  EXPECT_EQ(GetModuleFileName(1, small, sizeof small), 7);
  EXPECT_EQ(std::string(small), exe.substr(0, 7));
  // With room for one byte only the NUL fits, so the result is an empty string and a count of 0. A
  // size of 0 also gives 0.
  EXPECT_EQ(GetModuleFileName(1, small, 1), 0);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(GetModuleFileName(1, small, 0), 0);
}

// Each case: the format and what snprintf makes of the same values once
// they are cut to the width a 16-bit program passed them at.
TEST(Wsprintf, MatchesSnprintfForTheSupportedConversions) {
  // Forms without l see only the low 16 bits of the value: 65536 is 0x10000 and prints as 0, -20
  // prints as 65536 - 20 = 65516 under %u, and 32768 becomes -32768 under %d. Forms with l use all
  // 32 bits, so the casts to int merely carry the bit pattern through the value field.
  struct {
    const char *fmt;
    int value;
    const char *want;
  } const ints[] = {
      {"%u", 65535, "65535"},
      {"%u", 65536, "0"},
      {"%u", -20, "65516"},
      {"%d", -20, "-20"},
      {"%d", 32768, "-32768"},
      {"%d", 0, "0"},
      {"%x", 0xBEEF, "beef"},
      {"%X", 0xBEEF, "BEEF"},
      {"%x", 0x12345, "2345"},
      {"%5u", 42, "   42"},
      {"%-5u|", 42, "42   |"},
      {"%05d", -42, "-0042"},
      {"%04X", 0xA, "000A"},
      {"%c", 'Q', "Q"},
      {"%3c", 'Q', "  Q"},
      {"%ld", -100000, "-100000"},
      {"%lu", int(4000000000u), "4000000000"},
      {"%lx", int(0xDEADBEEFu), "deadbeef"},
      {"%08lX", 0x1234, "00001234"},
      {"%%%u%%", 7, "%7%"},
  };
  for (const auto &c : ints) {
    char buf[64];
    int n = wsprintf(buf, c.fmt, c.value);
    EXPECT_STREQ(buf, c.want) << c.fmt;
    EXPECT_EQ(n, int(strlen(c.want))) << c.fmt;
  }
  // The same forms against the C library where they agree.
  for (const char *fmt : {"%s|", "%10s|", "%-10s|", "%.3s|"}) {
    // The bar after each conversion makes trailing padding visible: "%-10s|" must put four spaces
    // between "abcdef" and the bar, and "%.3s|" must give "abc|".
    char mine[64], theirs[64];
    wsprintf(mine, fmt, "abcdef");
    snprintf(theirs, sizeof theirs, fmt, "abcdef");
    EXPECT_STREQ(mine, theirs) << fmt;
  }
  for (const char *fmt : {"%d", "%6d", "%-6d|", "%06d", "%x", "%08x", "%X"}) {
    for (int v : {0, 1, -1, 1234, -32768, 32767}) {
      char mine[64], theirs[64];
      wsprintf(mine, fmt, v);
      // The C library would print all 32 bits, so its argument is cut first: to unsigned 16 bits
      // for hex, where -1 gives ffff, and to signed 16 bits for decimal, where it stays -1.
      bool hex = strchr(fmt, 'x') || strchr(fmt, 'X');
      if (hex)
        snprintf(theirs, sizeof theirs, fmt, unsigned(uint16_t(v)));
      else
        snprintf(theirs, sizeof theirs, fmt, int(int16_t(v)));
      EXPECT_STREQ(mine, theirs) << fmt << " " << v;
    }
  }
  char buf[64];
  // Two values in one call show that the first conversion steps over exactly its own argument
  // before the second one reads.
  wsprintf(buf, "%u,%u", 120, 80);
  EXPECT_STREQ(buf, "120,80");
  wsprintf(buf, " (%u x %u)", 640, 480);
  EXPECT_STREQ(buf, " (640 x 480)");
  // A null string pointer is printed as the text (null) and is not read through.
  wsprintf(buf, "%s and %s", "one", nullptr);
  EXPECT_STREQ(buf, "one and (null)");
}

TEST(Wsprintf, OutputStopsAt1024CharactersWithTheNul) {
  std::string longText(3000, 'x');
  char buf[2048];
  memset(buf, 'Z', sizeof buf);
  // The bound of 1024 counts the NUL, so 1023 characters remain: "ab" and 1021 of the x's. The NUL
  // lands in buf[1023], which makes buf[1024] the first byte that must still hold its Z.
  int n = wsprintf(buf, "ab%s", longText.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(strlen(buf), 1023u);
  EXPECT_EQ(buf[1024], 'Z') << "nothing written past the bound";
  // Padding made by a field width obeys the same bound as copied text.
  EXPECT_EQ(wsprintf(buf, "%2000u", 5), 1023);
}

TEST(Lstr, CopyConcatLengthCompare) {
  char buf[32];
  // Both calls return the destination pointer, so the results are compared as addresses and the
  // text is checked afterwards.
  EXPECT_EQ(lstrcpy(buf, "Vest"), buf);
  EXPECT_EQ(lstrcat(buf, "rola"), buf);
  EXPECT_STREQ(buf, "Vestrola");
  EXPECT_EQ(lstrlen(buf), 8);
  EXPECT_EQ(lstrlen(nullptr), 0);
  // Case is folded before comparing: "B" sorts after "a" although its raw code is lower. A string
  // that is the start of a longer one sorts first, as "ab" does before "abc".
  struct {
    const char *a, *b;
    int sign;
  } const cases[] = {{"abc", "ABC", 0},
                     {"abc", "abd", -1},
                     {"B", "a", 1},
                     {"", "", 0},
                     {"ab", "abc", -1},
                     {"a[", "A_", -1},
                     {"VESTROLA.INI", "vestrola.ini", 0}};
  for (const auto &c : cases) {
    int r = lstrcmpi(c.a, c.b);
    // Only the sign of the result is checked, so it is reduced to -1, 0 or 1 and the size of the
    // difference does not matter.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
  }
}

// Builds a rectangle in one expression, so that the tables below can hold rectangles as plain
// entries.
RECT R(int l, int t, int r, int b) {
  RECT rc;
  SetRect(&rc, l, t, r, b);
  return rc;
}

::testing::AssertionResult Is(const RECT &rc, int l, int t, int r, int b) {
  if (rc.left == l && rc.top == t && rc.right == r && rc.bottom == b)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << rc.left << "," << rc.top << ","
                                       << rc.right << "," << rc.bottom << "}";
}

TEST(Rect, Helpers) {
  RECT rc = R(10, 20, 110, 220);
  // A negative amount shrinks the rectangle on both sides: left goes from 10 to 18 and right from
  // 110 to 102.
  InflateRect(&rc, -8, -8);
  EXPECT_TRUE(Is(rc, 18, 28, 102, 212));
  OffsetRect(&rc, -18, 2);
  EXPECT_TRUE(Is(rc, 0, 30, 84, 214));
  RECT copy;
  CopyRect(&copy, &rc);
  EXPECT_TRUE(EqualRect(&copy, &rc));
  SetRectEmpty(&copy);
  EXPECT_TRUE(Is(copy, 0, 0, 0, 0));
  EXPECT_TRUE(IsRectEmpty(&copy));
  EXPECT_FALSE(EqualRect(&copy, &rc));
  // The edges are 16 bits wide, so 32767 + 1 wraps to -32768 while the left edge simply moves to
  // -1.
  RECT wrap = R(0, 0, 32767, 10);
  InflateRect(&wrap, 1, 0);
  EXPECT_TRUE(Is(wrap, -1, 0, -32768, 10)) << "16-bit wrap";

  // The rectangle is still {0,30,84,214} here. Left and top edges belong to it, right and bottom
  // do not: (83,213) is the last point inside, while x = 84 or y = 214 is outside.
  struct {
    int x, y;
    BOOL in;
  } const pts[] = {{0, 30, TRUE},
                   {83, 213, TRUE},
                   {84, 100, FALSE},
                   {10, 214, FALSE},
                   {-1, 40, FALSE}};
  for (const auto &p : pts) {
    POINT pt = {int16_t(p.x), int16_t(p.y)};
    EXPECT_EQ(PtInRect(&rc, pt), p.in) << p.x << "," << p.y;
  }

  // The second pair only touches at x = 10 and so has no intersection. An empty rectangle adds
  // nothing to a union, and two empty ones, one of them with its edges reversed, give the zero
  // rectangle.
  struct {
    RECT a, b;
    BOOL any;
    RECT inter, uni;
  } const pairs[] = {
      {R(0, 0, 10, 10), R(5, 5, 15, 15), TRUE, R(5, 5, 10, 10),
       R(0, 0, 15, 15)},
      {R(0, 0, 10, 10), R(10, 0, 20, 10), FALSE, R(0, 0, 0, 0),
       R(0, 0, 20, 10)},
      {R(0, 0, 10, 10), R(3, 3, 3, 8), FALSE, R(0, 0, 0, 0), R(0, 0, 10, 10)},
      {R(5, 5, 5, 5), R(7, 7, 1, 1), FALSE, R(0, 0, 0, 0), R(0, 0, 0, 0)},
  };
  for (const auto &p : pairs) {
    // The nines show that the result is written even when it is empty, since a call that left it
    // alone would fail the comparison.
    RECT out = R(9, 9, 9, 9);
    EXPECT_EQ(IntersectRect(&out, &p.a, &p.b), p.any);
    EXPECT_TRUE(EqualRect(&out, &p.inter));
    BOOL someUnion = !IsRectEmpty(&p.uni);
    EXPECT_EQ(UnionRect(&out, &p.a, &p.b), someUnion);
    EXPECT_TRUE(EqualRect(&out, &p.uni));
  }
}

int g_boxCalls = 0;
// Returns IDCANCEL, which differs from the console form's IDOK, so the caller can tell from the
// result which of the two answered.
int FakeBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  ++g_boxCalls;
  EXPECT_STREQ(text, "Disk full error");
  EXPECT_STREQ(caption, "Error");
  EXPECT_EQ(type, UINT(MB_OK));
  return IDCANCEL;
}

TEST(MessageBoxTest, ConsoleFormAndHook) {
  // With no hook set, the box becomes one line on stderr, caption first, and the answer is IDOK.
  testing::internal::CaptureStderr();
  TestTrace(TRUE);
  EXPECT_EQ(MessageBox(0, "Disk full error", "Error", MB_OK), IDOK);
  TestTrace(FALSE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Disk full error\n");
  EXPECT_STREQ(TestTraceText(), "MessageBox");

  win16::hooks::messageBox = FakeBox;
  EXPECT_EQ(MessageBox(0, "Disk full error", "Error", MB_OK), IDCANCEL);
  // The hook is a global, so it must be cleared or later calls in the same process would still
  // reach the fake.
  win16::hooks::messageBox = nullptr;
  EXPECT_EQ(g_boxCalls, 1);
}

TEST(Misc, ProcInstanceAndTickCount) {
  // The procedure comes back unchanged. It is never called here, so the address of any function
  // will do.
  FARPROC p = reinterpret_cast<FARPROC>(&SelfExe);
  EXPECT_EQ(MakeProcInstance(p, 1), p);
  FreeProcInstance(p);
  // The count is the monotonic clock's milliseconds: read between two
  // readings of that clock it lies between them, and it moves with it.
  auto clockMs = [] {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days.
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
  };
  // The three readings are taken in this order. The differences are unsigned, so they stay right
  // across a wrap, and a t0 earlier than before would turn into a huge number and fail.
  DWORD before = clockMs(), t0 = GetTickCount(), after = clockMs();
  EXPECT_LE(DWORD(t0 - before), DWORD(after - before));
  // Waits until the clock is 30 ms past after. As t0 was read no later than after, the next count
  // must be at least 30 ahead of t0.
  while (DWORD(clockMs() - after) < 30u)
    ;
  DWORD t1 = GetTickCount();
  EXPECT_GE(DWORD(t1 - t0), 30u);
  EXPECT_LE(DWORD(t1 - t0), DWORD(clockMs() - before));
}

} // namespace
