// progress_test.cpp - the batch's progress line: counts, the rate with
// thousands separators, and the time left; the output names; how names
// are shown in messages.
#include "batch.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLineTest, ReadsAsCountsRateAndTimeLeft) {
  const struct {
    size_t done, total, failed;
    double seconds;
    const char *line;
  } cases[] = {
      {412, 1000, 0, 412 / 2310.0,
       "412/1000 files, 0 failed, 2,310 files/s, 0:00 left"},
      {1000, 1000, 3, 0.4,
       "1000/1000 files, 3 failed, 2,500 files/s, 0:00 left"},
      // Nothing done yet: no rate, no estimate.
      {0, 50, 0, 0.0, "0/50 files, 0 failed, 0 files/s, -:-- left"},
      {0, 50, 0, 2.0, "0/50 files, 0 failed, 0 files/s, -:-- left"},
      // Below ten a second, one decimal; minutes, then hours.
      {5, 200, 1, 2.0, "5/200 files, 1 failed, 2.5 files/s, 1:18 left"},
      {10, 100000, 0, 1.0,
       "10/100000 files, 0 failed, 10 files/s, 2:46:39 left"},
      {1234567, 2469134, 0, 1.0,
       "1234567/2469134 files, 0 failed, 1,234,567 files/s, 0:01 left"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(convert::ProgressLine(c.done, c.total, c.failed, c.seconds),
              c.line);
}

TEST(OutputPathTest, TheInputsLastNameInTheFolder) {
  const struct {
    const char *dir, *input, *output;
  } cases[] = {
      {"out", "a.bmp", "out/a.bmp"},
      {"out/", "/pics/2024/a b.bmp", "out/a b.bmp"},
      {"/tmp/x", "../up/a.bmp", "/tmp/x/a.bmp"},
      {"out", "folder/", "out/folder"},
      {"out", "folder//", "out/folder"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(convert::OutputPath(c.dir, c.input), c.output) << c.input;
}

#ifdef _WIN32
// Windows names end a folder with either slash or a drive's colon; the
// folder is joined by the slash it is written with.
TEST(OutputPathTest, WindowsFoldersEndAtEitherSlashOrADrive) {
  const struct {
    const char *dir, *input, *output;
  } cases[] = {
      {"out", "C:\\pics\\a.bmp", "out/a.bmp"},
      {"C:\\out", "pics/b.bmp", "C:\\out\\b.bmp"},
      {"C:\\out\\", "D:c.bmp", "C:\\out\\c.bmp"},
      {"D:", "folder\\", "D:folder"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(convert::OutputPath(c.dir, c.input), c.output) << c.input;
}
#endif

// Names are shown as they are unless they hold control bytes or invalid
// UTF-8; then quoted for the shell as ls and mv show them.
TEST(ShownNameTest, QuotesOnlyNamesThatCouldRewriteTheTerminal) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"a.bmp", "a.bmp"},
      {"it's a b.bmp", "it's a b.bmp"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc.bmp",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc.bmp"},
      {"a\nb.bmp", "'a'$'\\n''b.bmp'"},
      {"\x1b[31mred.bmp", "$'\\033''[31mred.bmp'"},
      {"tab\there\r", "'tab'$'\\t''here'$'\\r'"},
      {"it's\x7f", "'it'\\''s'$'\\177'"},
      {std::string("nul\0in", 6), "'nul'$'\\000''in'"},
      // C1 controls (U+009B is a CSI), invalid bytes, overlong forms,
      // surrogates and a cut sequence.
      {"x\xc2\x9by", "'x'$'\\302\\233''y'"},
      {"\xff\xfe.bmp", "$'\\377\\376''.bmp'"},
      {"\xc0\xaf"
       "a",
       "$'\\300\\257''a'"},
      {"\xed\xa0\x80", "$'\\355\\240\\200'"},
      {"cut\xe2\x82", "'cut'$'\\342\\202'"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(convert::ShownName(c.name), c.shown) << c.shown;
}

} // namespace
