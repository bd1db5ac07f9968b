// compiler_test.cpp - win16rc run on small scripts: bad ones must fail
// with "file:line: message" and leave no output, good ones must compile.

#include "folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the resource compiler at WIN16RC_PATH as a separate process on scripts written into a
// scratch folder, then checks its exit status, its messages and the generated out.cpp. Most tests
// go through Compile, which leaves the captured standard error in err_ for the assertions after
// it. The folder lasts for one test, so within a test the headers and output of an earlier run are
// still there for a later one. Failing scripts are rows of a table that pair a script with the
// line and text its message must carry; the other tests cover headers, a good script and the
// command line.
class CompilerTest : public ::testing::Test {
protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no script is written with dir_
  // still empty. TearDown runs even then.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Make("win16rc_test_"));
    dir_ = scratch_.path();
  }
  void TearDown() override { scratch_.Remove(); }

  // Replaces a file of the same name. The stream closes on return, so the text is on disk before
  // the compiler starts.
  void Write(const std::string &name, const std::string &text) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out << text;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  static std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool OutputExists() {
    struct stat st;
    return stat((dir_ + "/out.cpp").c_str(), &st) == 0;
  }

  // Compiles script.rc into out.cpp; returns the exit status, fills err_.
  int Compile(const std::string &script, const std::string &flags = "") {
    Write("script.rc", script);
    // The quotes keep each path one shell word, while flags stays bare so that an empty string
    // adds no argument. The redirection empties err.txt on each run, so err_ holds the messages of
    // the last run only.
    std::string cmd = std::string("'") + WIN16RC_PATH + "' " + flags + " '" +
                      dir_ + "/script.rc' '" + dir_ + "/out.cpp' 2>'" + dir_ +
                      "/err.txt'";
    // system() returns a wait status, not the exit code, so it has to be unpacked with the macros
    // below. The -1 for a run that did not exit normally cannot be mistaken for the codes 0 and 2
    // that tests compare with.
    int status = std::system(cmd.c_str());
    err_       = Read(dir_ + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ScratchFolder scratch_;
  // Prefix of all the paths, without a closing slash. The compiler is given full paths, so its
  // messages are expected to begin with this text too.
  std::string dir_;
  std::string err_;
};

// Ends in a newline so that another resource can be appended after it.
const char kIcon2x2[] = "I ICON BEGIN SIZE 2, 2 COLORS \"a\" 000000 "
                        "PIXELS \"aa\" \"aa\" END\n";

// The line counts from 1 and must match exactly, while message need only occur somewhere in the
// output. The label in what shows up when the row fails.
struct BadScript {
  const char *what;
  std::string script;
  int line;
  const char *message;
};

const BadScript kBadScripts[] = {
    {"missing comma", "D DIALOG 0, 0 10, 10\nBEGIN\nEND\n", 1, "expected ','"},
    {"unknown style name",
     "D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", 2,
     "unknown name 'WS_NOSUCH'"},
    {"brush style is no window style",
     "D DIALOG 0, 0, 10, 10\nSTYLE BS_PATTERN\nBEGIN\nEND\n", 2,
     "unknown name 'BS_PATTERN'"},
    {"unterminated string",
     "D DIALOG 0, 0, 10, 10\nCAPTION \"open\nBEGIN\nEND\n", 2,
     "unterminated string"},
    {"unknown escape",
     "D DIALOG 0, 0, 10, 10\n\nCAPTION \"a\\qb\"\nBEGIN\nEND\n", 3,
     "unknown escape"},
    {"no BEGIN", "D DIALOG 0, 0, 10, 10\nSTYLE 0\nCONTROL\n", 3,
     "expected BEGIN"},
    {"missing END",
     "D DIALOG 0, 0, 10, 10\nBEGIN\n"
     "  CONTROL \"\", 1, \"STATIC\", 0, 0, 0, 1, 1\n",
     3, "expected END"},
    {"control with too few fields",
     "D DIALOG 0, 0, 10, 10\nBEGIN\n"
     "  CONTROL \"\", 1, \"STATIC\", 0, 0, 0, 1\nEND\n",
     4, "expected ','"},
    {"control ID out of range",
     "D DIALOG 0, 0, 10, 10\nBEGIN\n"
     "  CONTROL \"\", 70000, \"STATIC\", 0, 0, 0, 1, 1\nEND\n",
     3, "control ID out of range"},
    {"unknown statement in a dialog",
     "D DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTON \"x\", 1, 0, 0, 1, 1\nEND\n", 3,
     "expected CONTROL or END"},
    {"duplicate dialog, other case",
     "Main DIALOG 0, 0, 1, 1 BEGIN END\nMAIN DIALOG 0, 0, 1, 1 BEGIN END\n", 2,
     "duplicate dialog 'MAIN'"},
    {"duplicate icon",
     "I ICON BEGIN SIZE 1, 1 COLORS \"a\" 000000 PIXELS \"a\" END\n"
     "i ICON BEGIN SIZE 1, 1 COLORS \"a\" 000000 PIXELS \"a\" END\n",
     2, "duplicate icon 'i'"},
    {"unknown resource type", "X MENU BEGIN END\n", 1,
     "unknown resource type 'MENU'"},
    {"row too short",
     "I ICON\nBEGIN\nSIZE 3, 2\nCOLORS \"a\" 000000\nPIXELS\n\"aaa\"\n"
     "\"aa\"\nEND\n",
     7, "row 2 has 2 pixels; SIZE says 3"},
    {"too few rows",
     "I ICON\nBEGIN\nSIZE 2, 3\nCOLORS \"a\" 000000\nPIXELS\n\"aa\"\n"
     "\"aa\"\nEND\n",
     7, "has 2 rows; SIZE says 3"},
    {"icon default size is 32 x 32",
     "I ICON BEGIN COLORS \"a\" 000000 PIXELS \"aa\" END\n", 1,
     "has 1 rows; SIZE says 32"},
    {"key not listed",
     "I ICON\nBEGIN\nSIZE 2, 2\nCOLORS \"a\" 000000\nPIXELS\n\"aa\"\n"
     "\"ab\"\nEND\n",
     7, "colour key 'b' in row 2 is not listed"},
    {"key listed twice",
     "I ICON BEGIN SIZE 1, 1\nCOLORS \"a\" 000000\n\"a\" FFFFFF\n"
     "PIXELS \"a\" END\n",
     3, "colour key 'a' listed twice"},
    {"key of two characters",
     "I ICON BEGIN SIZE 1, 1 COLORS\n\"ab\" 000000 PIXELS \"a\" END\n", 2,
     "a colour key is one character"},
    {"bad colour",
     "I ICON BEGIN SIZE 1, 1 COLORS\n\"a\" GGGGGG PIXELS \"a\" END\n", 2,
     "expected a colour as RRGGBB hex or TRANSPARENT"},
    {"colour of five digits",
     "I ICON BEGIN SIZE 1, 1 COLORS\n\"a\" 12345 PIXELS \"a\" END\n", 2,
     "expected a colour"},
    {"too many colours for the depth",
     "B BITMAP\nBEGIN\nBITS 1\nCOLORS \"a\" 000000 \"b\" 111111 "
     "\"c\" 222222\nPIXELS \"abc\"\nEND\n",
     4, "lists 3 colours; BITS 1 allows 2"},
    {"bad depth", "B BITMAP BEGIN\nBITS 3\nEND\n", 2, "BITS must be 1, 4 or 8"},
    {"transparent bitmap",
     "B BITMAP BEGIN COLORS\n\".\" TRANSPARENT PIXELS \".\" END\n", 2,
     "a bitmap has no TRANSPARENT colour"},
    {"no pixels", "B BITMAP BEGIN COLORS \"a\" 000000\nEND\n", 2,
     "has no PIXELS"},
    {"no colours", "B BITMAP BEGIN PIXELS \"a\"\nEND\n", 2, "has no COLORS"},
    {"hot spot outside",
     "C CURSOR BEGIN SIZE 2, 2\nHOTSPOT 2, 0\nCOLORS \"a\" 000000 "
     "PIXELS \"aa\" \"aa\" END\n",
     2, "HOTSPOT lies outside the cursor"},
    {"hot spot on an icon", "I ICON BEGIN SIZE 2, 2\nHOTSPOT 0, 0\nEND\n", 2,
     "HOTSPOT is only for cursors"},
    {"image file instead of pixels", "I ICON \"vestrola.ico\"\n", 1,
     "image files are not read"},
    {"unknown image statement", "I ICON BEGIN SIZE 1, 1\nDEPTH 4\nEND\n", 2,
     "expected SIZE, BITS, HOTSPOT, COLORS, PIXELS or END"},
    {"colours twice",
     "I ICON BEGIN COLORS \"a\" 000000\nCOLORS \"b\" 111111 END\n", 2,
     "COLORS given twice"},
    {"pixels twice", "B BITMAP BEGIN PIXELS \"a\"\nPIXELS \"a\" END\n", 2,
     "PIXELS given twice"},
    {"image cut short", "I ICON BEGIN SIZE 1, 1\n", 1,
     "unexpected end of file, expected END"},
    {"size out of range", "I ICON BEGIN\nSIZE 0, 4 END\n", 2,
     "SIZE must be from 1 to 1024 in each direction"},
    {"unterminated comment", "// fine\n/* open\n\nD DIALOG 0,0,1,1 {}\n", 2,
     "unterminated comment"},
    {"unsupported directive", "\n#ifdef X\n", 2,
     "unsupported directive '#ifdef'"},
    {"missing include file", "#include \"nothere.h\"\n", 1,
     "cannot open include file 'nothere.h'"},
    {"define redefined", "#define A 1\n#define A 2\n", 2, "'A' redefined"},
    {"define of an unknown name", "#define A B + 1\n", 1, "unknown name 'B'"},
    {"bad number", "D DIALOG 0, 0, 12z, 10 BEGIN END\n", 1, "bad number '12z'"},
    {"unexpected character", "D DIALOG 0, 0, 1, 1 BEGIN @ END\n", 1,
     "unexpected character '@'"},
    {"stray text at the top level", "D\n", 1, "expected a resource type"},
    {"deeply nested expression",
     "D DIALOG 0, 0, 1,\n" + std::string(5000, '(') + "1" +
         std::string(5000, ')') + " BEGIN END\n",
     2, "expression nested too deeply"},
};

TEST_F(CompilerTest, BadScriptsFailWithFileAndLine) {
  for (const BadScript &c : kBadScripts) {
    SCOPED_TRACE(c.what);
    // Planted so that the last check proves the compiler removes old output. Without it, a run
    // that failed before touching out.cpp would pass as well.
    Write("out.cpp", "stale output of an earlier run");
    EXPECT_NE(Compile(c.script), 0);
    std::string where = dir_ + "/script.rc:" + std::to_string(c.line) + ": ";
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test: nothing may be printed before the located message.
    EXPECT_EQ(err_.rfind(where, 0), 0u) << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(OutputExists()) << "a failed compile left its output";
  }
}

TEST_F(CompilerTest, ErrorsInAHeaderNameTheHeader) {
  Write("ids.h", "#define GOOD 1\n#define TEXT \"words\"\n");
  EXPECT_NE(Compile("#include \"ids.h\"\n"
                    "D DIALOG 0, 0, 1, 1 BEGIN\n"
                    "CONTROL \"\", TEXT, \"STATIC\", 0, 0, 0, 1, 1\nEND\n"),
            0);
  EXPECT_EQ(err_.rfind(dir_ + "/script.rc:3: ", 0), 0u) << err_;
  EXPECT_NE(err_.find("'TEXT' (" + dir_ + "/ids.h:2) is not an integer"),
            std::string::npos)
      << err_;

  Write("ids.h", "#define A 1\n/* open comment\n");
  EXPECT_NE(Compile("#include \"ids.h\"\n"), 0);
  EXPECT_EQ(err_.rfind(dir_ + "/ids.h:2: unterminated comment", 0), 0u) << err_;
}

TEST_F(CompilerTest, GoodScriptCompiles) {
  Write("ids.h", "#ifndef IDS_H\n#define IDS_H\n#define IDC_A 5 /* a */\n"
                 "#define FN(x) (x)\n#define NAME \"text\"\n#endif\n");
  // Only IDC_A is used, yet the include guard, the macro with a parameter and the string define
  // must be tolerated. The test puts no win16.h in the folder, and DISCARDABLE must be accepted
  // too. The icon and the bitmap are both called I, which is no duplicate because their types
  // differ.
  std::string script = "#include \"ids.h\"\n#include <win16.h>\n"
                       "D DIALOG DISCARDABLE 0, 0, 1, 1\n"
                       "STYLE WS_POPUP | 0x40 | (DS_MODALFRAME + 0)\n"
                       "BEGIN CONTROL \"\", IDC_A, \"STATIC\", 0, 0, 0, 1, 1 "
                       "END\n";
  script += kIcon2x2;
  script += "I BITMAP BEGIN COLORS \"a\" 000000 PIXELS \"a\" END\n";
  EXPECT_EQ(Compile(script), 0) << err_;
  EXPECT_EQ(err_, "");
  std::string out = Read(dir_ + "/out.cpp");
  EXPECT_NE(out.find("win16::RegisterResources(&kTable)"), std::string::npos);
  // WS_POPUP is 0x80000000 and DS_MODALFRAME 0x80, so with 0x40 the style adds up to 0x800000C0.
  // This checks the names, the hex number, the parentheses and the sum at once.
  EXPECT_NE(out.find("0x800000C0u"), std::string::npos) << out;
}

TEST_F(CompilerTest, UsageAndUnreadableScript) {
  std::string cmd = std::string("'") + WIN16RC_PATH + "' 2>/dev/null";
  int status      = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);

  // Built by hand because Compile would first create a script. No out.cpp was planted here, so the
  // last check shows that the failed run did not create one.
  cmd = std::string("'") + WIN16RC_PATH + "' '" + dir_ + "/none.rc' '" + dir_ +
        "/out.cpp' 2>'" + dir_ + "/err.txt'";
  status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Read(dir_ + "/err.txt").rfind(dir_ + "/none.rc:", 0), 0u);
  EXPECT_FALSE(OutputExists());
}

// --system makes the tables the window system's own; any other first
// argument is a usage error.
TEST_F(CompilerTest, SystemFlag) {
  ASSERT_EQ(Compile(kIcon2x2, "--system"), 0) << err_;
  std::string out = Read(dir_ + "/out.cpp");
  EXPECT_NE(out.find("win16::RegisterSystemResources(&kTable)"),
            std::string::npos);
  EXPECT_EQ(out.find("win16::RegisterResources("), std::string::npos);
  // The exact 2 tells a usage error from the 1 that an unreadable script gives.
  EXPECT_EQ(Compile(kIcon2x2, "--other"), 2);
}

} // namespace
