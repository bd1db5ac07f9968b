// urilist_test.cpp - the reader of the file lists a drop brings: which
// lines name a local file, and which are refused.
#include "display/urilist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using win16::display::ParseUriList;

namespace {

// One row of the table: the bytes handed to the parser and the names it must return, in order. An
// empty `names` means that no line of the list may yield a file.
struct ListCase {
  const char *name;
  // A std::string and not a C string, since a row may hold a NUL byte that has to reach the
  // parser.
  std::string list;
  std::vector<std::string> names;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a failure would dump the raw bytes of the row.
void PrintTo(const ListCase &c, std::ostream *os) {
  *os << c.name;
}

class UriList : public ::testing::TestWithParam<ListCase> {};

// The host name is fixed to "myhost" here; the ThisHost rows rely on it, in either case of
// letters.
TEST_P(UriList, NamesOnlyLocalFilesItCanReadExactly) {
  const ListCase &c = GetParam();
  EXPECT_EQ(ParseUriList(c.list.data(), c.list.size(), "myhost"), c.names);
}

using V                 = std::vector<std::string>;
// A refused line drops only itself: in OtherHostRefused the second line still gives /tmp/b.
// RawNulRefused passes its length, 32 (17 bytes for the first line, 15 for the second), because a
// plain literal would end at the NUL. Escapes are decoded once, so %25 gives a bare percent sign.
const ListCase kLists[] = {
    {"CrLf", "file:///tmp/a.bmp\r\nfile:///tmp/b.bmp\r\n",
     V{"/tmp/a.bmp", "/tmp/b.bmp"}},
    {"LfAndNoEndAtTheEnd", "file:///tmp/a\nfile:///tmp/b",
     V{"/tmp/a", "/tmp/b"}},
    {"OneLineNoFile", "a\r\n", V{}},
    {"CommentThenFile", "# comment\r\nfile:///tmp/a\r\n", V{"/tmp/a"}},
    {"EmptyLinesSkipped", "\r\n\nfile:///tmp/a\r\n\r\n", V{"/tmp/a"}},
    {"Localhost", "file://localhost/tmp/a\r\nfile://LOCALHOST/tmp/b\r\n",
     V{"/tmp/a", "/tmp/b"}},
    {"ThisHost", "file://myhost/tmp/a\r\nfile://MyHost/tmp/b\r\n",
     V{"/tmp/a", "/tmp/b"}},
    {"OtherHostRefused", "file://elsewhere/tmp/a\r\nfile:///tmp/b\r\n",
     V{"/tmp/b"}},
    {"NoAuthority", "file:/tmp/a\r\n", V{"/tmp/a"}},
    {"SchemeAnyCase", "FILE:///tmp/a\r\n", V{"/tmp/a"}},
    {"OtherSchemesSkipped", "http://x/a.bmp\r\nsmb://h/a\r\nfile:///tmp/a\r\n",
     V{"/tmp/a"}},
    {"Escapes", "file:///tmp/red%20pict%C3%BCre%25.bmp\r\n",
     V{"/tmp/red pict\xC3\xBCre%.bmp"}},
    {"EscapedNulRefused", "file:///tmp/a%00b.bmp\r\nfile:///tmp/c\r\n",
     V{"/tmp/c"}},
    {"TrailingPercentRefused", "file:///tmp/a%\r\n", V{}},
    {"ShortEscapeRefused", "file:///tmp/a%4\r\n", V{}},
    {"NonHexEscapeRefused", "file:///tmp/a%G1\r\nfile:///tmp/%zz\r\n", V{}},
    {"RawNulRefused", std::string("file:///tmp/a\0b\r\nfile:///tmp/c\r\n", 32),
     V{"/tmp/c"}},
    {"BlankOrControlRefused", "file:///tmp/a b\r\nfile:///tmp/\tc\r\n", V{}},
    {"QueryOrFragmentRefused", "file:///tmp/a?x\r\nfile:///tmp/b#f\r\n", V{}},
    {"NoPathRefused", "file://\r\nfile:\r\nfile://localhost\r\n", V{}},
    {"RelativeRefused", "file:tmp/a\r\n", V{}},
    {"UserOrPortRefused", "file://u@localhost/a\r\nfile://localhost:1/a\r\n",
     V{}},
    {"LoneCrAtTheEnd", "file:///tmp/a\r", V{"/tmp/a"}},
    {"CrInsideRefused", "file:///tmp/a\rfile:///tmp/b\r\n", V{}},
    {"EscapedSlashIsKept", "file:///tmp/a%2Fb\r\n", V{"/tmp/a/b"}},
    {"Empty", "", V{}},
};

INSTANTIATE_TEST_SUITE_P(Lists, UriList, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase> &i) {
                           // Becomes part of the test's name, so each row needs a unique name of
                           // letters and digits only.
                           return std::string(i.param.name);
                         });

TEST(UriListCap, KeepsTheFirstNamesInTheirOrder) {
  std::string list;
  for (int i = 0; i < 70000; ++i)
    list += "file:///tmp/n" + std::to_string(i) + "\r\n";
  V names = ParseUriList(list.data(), list.size(), "");
  // Stops the test on a wrong count, as front() and back() on an empty vector are undefined.
  ASSERT_EQ(names.size(), win16::display::kMaxDropNames);
  EXPECT_EQ(names.front(), "/tmp/n0");
  // Counting starts at n0, so ending at n4095 means 4096 names were kept.
  EXPECT_EQ(names.back(), "/tmp/n4095");
  // The last argument lowers the cap to 2. The parentheses keep the macro from splitting the
  // braced list at its comma.
  EXPECT_EQ(ParseUriList(list.data(), list.size(), "", 2),
            (V{"/tmp/n0", "/tmp/n1"}));
}

// Lacking a host name to compare with, the parser must refuse myhost, yet still take a line whose
// host part is empty.
TEST(UriListHost, NoHostNameMeansOnlyLocalhost) {
  std::string list = "file://myhost/a\r\nfile:///b\r\n";
  EXPECT_EQ(ParseUriList(list.data(), list.size(), ""), V{"/b"});
}

} // namespace
