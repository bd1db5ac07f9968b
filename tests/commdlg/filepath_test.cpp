// filepath_test.cpp - the file dialogs' helpers: filter lists, patterns
// without regard to case, the order of names and typed paths.
#include "commdlg/filedlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace win16::filedlg;

namespace {

// The literal's own terminating NUL follows the written "\0" and so gives the empty string that
// ends the list; the text needs no second "\0" at its end.
TEST(ParseFilter, SplitsPairsUpToTheEmptyString) {
  const char filter[]        = "BMP Files (*.BMP)\0*.BMP\0"
                               "All Files (*.*)\0*.*\0";
  std::vector<FilterEntry> f = ParseFilter(filter);
  // An ASSERT, because the lines below index f[0] and f[1] and must not run on a shorter vector.
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].description, "BMP Files (*.BMP)");
  EXPECT_EQ(f[0].pattern, "*.BMP");
  EXPECT_EQ(f[1].description, "All Files (*.*)");
  EXPECT_EQ(f[1].pattern, "*.*");
}

TEST(ParseFilter, NullEmptyAndUnpairedLists) {
  EXPECT_TRUE(ParseFilter(nullptr).empty());
  // The first string is already empty here, so the list ends before it has any entry.
  EXPECT_TRUE(ParseFilter("\0").empty());
  // A description whose pattern is missing ends the list without reading
  // past its terminating NULs.
  const char unpaired[]      = "Text\0";
  // The written NUL ends "Text" and the literal's own NUL reads as an empty pattern, so the entry
  // is kept with its description.
  std::vector<FilterEntry> f = ParseFilter(unpaired);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].description, "Text");
  EXPECT_EQ(f[0].pattern, "");
}

struct MatchCase {
  const char *patterns;
  const char *name;
  bool matches;
};

TEST(MatchesPattern, CaseBlindSemicolonListsAndStarDotStar) {
  // The dot in a pattern is literal, so "*.BMP" refuses "bmp", and the whole name must match, so
  // it refuses "photo.bmp.txt" too. A '?' takes exactly one character: "IMG?.BMP" fits "img7.bmp"
  // but not "img17.bmp". Empty alternatives, as in ";;", match nothing.
  const MatchCase cases[] = {
      {"*.BMP", "photo.bmp", true}, // lower case under an upper pattern
      {"*.BMP", "PHOTO.BMP", true},
      {"*.bmp", "Photo.BmP", true},
      {"*.BMP", "photo.bmp.txt", false},
      {"*.BMP", "bmp", false},
      {"*.BMP;*.DIB", "x.dib", true},  // ';'-separated alternatives
      {"*.BMP; *.DIB", "x.dib", true}, // blanks around them are ignored
      {"*.BMP;*.DIB", "x.rle", false},
      {"*.*", "README", true}, // DOS: "*.*" takes names without dots
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"IMG?.BMP", "img7.bmp", true},
      {"IMG?.BMP", "img17.bmp", false},
      {"", "x.bmp", false},
      {";;", "x.bmp", false},
      {"*.BMP", "\xc3\xa9t\xc3\xa9.bmp", true}, // UTF-8 names
  };
  for (const MatchCase &c : cases)
    EXPECT_EQ(MatchesPattern(c.patterns, c.name), c.matches)
        << c.patterns << " / " << c.name;
}

TEST(HasWildcards, StarsAndQuestionMarks) {
  EXPECT_TRUE(HasWildcards("*.DIB"));
  EXPECT_TRUE(HasWildcards("a?.bmp"));
  EXPECT_FALSE(HasWildcards("a.bmp"));
  EXPECT_FALSE(HasWildcards(""));
}

// Runs of digits compare by value and letters without case: 2 < 9 < 10 puts IMG2, img9 and img10
// in that order. Names still equal after that need a tie-break: img010 goes before img10, and
// "A.bmp" before "a.bmp".
TEST(NaturalLess, SortsAsPeopleExpect) {
  std::vector<std::string> names = {"img10.bmp", "Beta.bmp", "img9.bmp",
                                    "alpha.bmp", "IMG2.BMP", "img010.bmp",
                                    "a.bmp",     "A.bmp"};
  std::sort(names.begin(), names.end(), NaturalLess);
  // std::sort is not stable, so this exact order holds only if NaturalLess itself separates the
  // near-equal names.
  const std::vector<std::string> want = {"A.bmp",      "a.bmp",    "alpha.bmp",
                                         "Beta.bmp",   "IMG2.BMP", "img9.bmp",
                                         "img010.bmp", "img10.bmp"};
  EXPECT_EQ(names, want);
}

TEST(NaturalLess, FoldsLettersBeyondAscii) {
  // "Écrit" sorts after "éclair" as "ecrit" after "eclair": the capital
  // is folded. Broken UTF-8 still has its place.
  std::vector<std::string> names = {"\xc3\x89"
                                    "crit.bmp",
                                    "zeta.bmp",
                                    "\xc3\xa9"
                                    "clair.bmp",
                                    "delta.bmp",
                                    "\xff\xfe.bmp",
                                    "\xc3"};
  // By code point É (U+00C9) comes before é (U+00E9), which would put "Écrit" first; once folded,
  // the names are decided by 'l' < 'r' in their third letters.
  std::sort(names.begin(), names.end(), NaturalLess);
  const std::vector<std::string> want = {"delta.bmp",
                                         "zeta.bmp",
                                         "\xc3",
                                         "\xc3\xa9"
                                         "clair.bmp",
                                         "\xc3\x89"
                                         "crit.bmp",
                                         "\xff\xfe.bmp"};
  EXPECT_EQ(names, want);
}

// std::sort has undefined behaviour with a comparator that calls a name less than itself or says
// yes in both directions, so each pair is tried both ways.
TEST(NaturalLess, IsAStrictOrder) {
  const char *names[] = {"a", "A", "a1", "a01", "a10", "b", "", "1", "01"};
  for (const char *x : names) {
    EXPECT_FALSE(NaturalLess(x, x)) << x;
    for (const char *y : names) {
      // Making a std::string compares the text, not the pointers.
      if (std::string(x) != y) {
        // Two bools that differ mean exactly one direction is true, so "a1" and "a01", or "a" and
        // "A", may not tie.
        EXPECT_NE(NaturalLess(x, y), NaturalLess(y, x)) << x << " " << y;
      }
    }
  }
}

struct PathCase {
  const char *typed;
  const char *want;
};

#ifdef _WIN32
// Windows: either slash, drive-qualified always (under Wine a path that
// begins with '/' would be a Unix one), shares kept whole.
TEST(ResolvePath, DrivesSlashesAndShares) {
  const std::string cwd  = "C:/data/pics";
  // From C:/data/pics two ".." reach C:/ and the third is dropped. In a share, server and share
  // together form the root, so ".." cannot remove them. Drive letters come out as capitals.
  const PathCase cases[] = {
      {"a.bmp", "C:/data/pics/a.bmp"},
      {"sub\\b.bmp", "C:/data/pics/sub/b.bmp"},
      {"\\x.bmp", "C:/x.bmp"}, // the current drive's root
      {"d:\\y\\..\\z.bmp", "D:/z.bmp"},
      {"e:", "E:/"},
      {"..\\..\\..\\up.bmp", "C:/up.bmp"}, // never above the root
      {"\\\\server\\share\\a.bmp", "//server/share/a.bmp"},
      {"\\\\server\\share\\..\\..", "//server/share/"},
  };
  for (const PathCase &c : cases)
    EXPECT_EQ(ResolvePath(c.typed, cwd, ""), c.want) << c.typed;
  EXPECT_EQ(RootOf("c:/x"), "C:/");
  // A root already ends in a slash, so joining adds none; a folder such as "C:/d" gets one.
  EXPECT_EQ(JoinPath("C:/", "a"), "C:/a");
  EXPECT_EQ(JoinPath("C:/d", "a"), "C:/d/a");
}
#else
TEST(ResolvePath, RelativeAbsoluteHomeAndDots) {
  const std::string cwd = "/data/pics", home = "/home/ann";
  // Two of the four ".." use up "pics" and "data", and the rest stay at "/". Doubled and trailing
  // slashes vanish, except that the root keeps its own.
  const PathCase cases[] = {
      {"a.bmp", "/data/pics/a.bmp"},
      {"/etc/x.bmp", "/etc/x.bmp"},
      {"../a.bmp", "/data/a.bmp"},
      {"./sub//b.bmp", "/data/pics/sub/b.bmp"},
      {"../../../../up.bmp", "/up.bmp"}, // never above the root
      {"~", "/home/ann"},
      {"~/x/y.bmp", "/home/ann/x/y.bmp"},
      {"~ann", "/data/pics/~ann"}, // only "~" and "~/" mean home
      {"sub/", "/data/pics/sub"},
      {"/", "/"},
      {"..", "/data"},
  };
  for (const PathCase &c : cases)
    EXPECT_EQ(ResolvePath(c.typed, cwd, home), c.want) << c.typed;
}
#endif

TEST(DirNameBaseName, SplitAtTheLastSlash) {
  EXPECT_EQ(DirName("/data/pics/a.bmp"), "/data/pics");
  EXPECT_EQ(BaseName("/data/pics/a.bmp"), "a.bmp");
  // Cutting just before the slash would leave an empty folder name, so the root's slash is kept.
  EXPECT_EQ(DirName("/a.bmp"), "/");
  EXPECT_EQ(BaseName("/a.bmp"), "a.bmp");
  // Nothing follows the last slash, so the root has an empty base name.
  EXPECT_EQ(BaseName("/"), "");
}

} // namespace
