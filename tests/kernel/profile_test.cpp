// profile_test.cpp - profile files as text before and after each call:
// reading every kind of miss, numbers, writing, deleting, atomic
// replacement, concurrent writers and garbage.
#include "win16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kernel_profile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_  = tmpl;
    file_ = dir_ + "/test.ini";
  }
  void TearDown() override {
    std::string cmd = "chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'";
    (void)system(cmd.c_str());
  }
  void Put(const std::string &text) { Put(file_, text); }
  static void Put(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Get() const { return Get(file_); }
  static std::string Get(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists() const { return access(file_.c_str(), F_OK) == 0; }
  std::string Read(const char *section, const char *key, const char *def,
                   int size = 64, int *count = nullptr) {
    char buf[256];
    memset(buf, 'X', sizeof buf);
    int n =
        GetPrivateProfileString(section, key, def, buf, size, file_.c_str());
    if (count)
      *count = n;
    EXPECT_EQ(size_t(n), strlen(buf)) << "count = length copied";
    return buf;
  }
  std::string dir_, file_;
};

const char kSample[] = "; settings of the sample\n"
                       "[Other]\n"
                       "WindowPos=1,2\n"
                       "\n"
                       "[Settings]\n"
                       "  WindowPos =  120,80  \n"
                       "; the size\n"
                       "OutputSize=2\n"
                       "\n"
                       "[Last]\n"
                       "Key=Value\n";

TEST_F(ProfileTest, ReadingHitsMissesCaseAndBlanks) {
  Put(kSample);
  struct {
    const char *section, *key, *def, *want;
  } const cases[] = {
      {"Settings", "WindowPos", "d", "120,80"}, // blanks around key, value
      {"settings", "windowpos", "d", "120,80"}, // case of both
      {" SETTINGS ", " WINDOWPOS ", "d", "120,80"},
      {"Other", "WindowPos", "d", "1,2"}, // same key elsewhere
      {"Settings", "OutputSize", "d", "2"},
      {"Last", "key", "d", "Value"}, // last line of the file
      {"Settings", "Missing", "32767,32767", "32767,32767"},
      {"Nowhere", "WindowPos", "dflt", "dflt"},
      {"Settings", "; the size", "d", "d"}, // a comment is no key
      {"Settings", "Key", "d", "d"},        // key of the next section
      {"Settings", "Missing", nullptr, ""},
      {"Settings", "Missing", " d  ", " d"}, // the default's end trimmed
  };
  for (const auto &c : cases)
    EXPECT_EQ(Read(c.section, c.key, c.def), c.want)
        << c.section << "/" << c.key;
  file_ = dir_ + "/missing.ini";
  EXPECT_EQ(Read("Settings", "WindowPos", "32767,32767"), "32767,32767");
}

TEST_F(ProfileTest, ValueIsCutToTheBuffer) {
  Put("[S]\nK=abcdefghij\n");
  struct {
    int size;
    const char *want;
  } const cases[] = {{64, "abcdefghij"},
                     {11, "abcdefghij"},
                     {10, "abcdefghi"},
                     {2, "a"},
                     {1, ""}};
  for (const auto &c : cases) {
    int n = -1;
    EXPECT_EQ(Read("S", "K", "", c.size, &n), c.want) << c.size;
    EXPECT_EQ(n, int(strlen(c.want)));
  }
  char buf[4] = "abc";
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 0, file_.c_str()), 0);
  EXPECT_STREQ(buf, "abc") << "a size of 0 writes nothing";
  // The default is cut the same way.
  EXPECT_EQ(Read("S", "None", "32767,32767", 6), "32767");
}

TEST_F(ProfileTest, ListsOfSectionsAndKeys) {
  Put(kSample);
  char buf[128];
  int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf,
                                  file_.c_str());
  EXPECT_EQ(std::string(buf, size_t(n) + 1),
            std::string("Other\0Settings\0Last\0\0", 21));
  n = GetPrivateProfileString("Settings", nullptr, "", buf, sizeof buf,
                              file_.c_str());
  EXPECT_EQ(std::string(buf, size_t(n) + 1),
            std::string("WindowPos\0OutputSize\0\0", 22));
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 8, file_.c_str());
  EXPECT_EQ(n, 6);
  EXPECT_EQ(std::string(buf, 8), std::string("Other\0Se", 6) + '\0' + '\0');
}

TEST_F(ProfileTest, NumbersAsUnsigned16Bit) {
  // 10^20 - 1 taken modulo 2^16 digit by digit, as the reader must.
  uint32_t huge = 0;
  for (int i = 0; i < 20; ++i)
    huge = (huge * 10 + 9) & 0xFFFF;
  struct {
    const char *value;
    UINT want;
  } const cases[] = {
      {"0", 0},         {"4", 4},      {"7", 7},
      {"65535", 65535}, {"abc", 0},    {"12abc", 12},
      {"70000", 4464},  {"-1", 65535}, {"  3  ", 3},
      {"+5", 5},        {"-", 0},      {"99999999999999999999", UINT(huge)},
  };
  for (const auto &c : cases) {
    Put(std::string("[Settings]\nOutputSize=") + c.value + "\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 4, file_.c_str()),
              c.want)
        << c.value;
  }
  Put("[Settings]\nOther=1\nEmpty=\n");
  EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 4, file_.c_str()),
            4u);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Empty", 4, file_.c_str()), 4u);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "X", -2, "/nonexistent/a.ini"),
            UINT(0xFFFE));
}

TEST_F(ProfileTest, WritingBeforeAndAfter) {
  struct {
    const char *name;
    const char *before; // nullptr: no file
    const char *section, *key, *value;
    const char *after; // nullptr: no file
  } const cases[] = {
      {"new file", nullptr, "Settings", "WindowPos", "120,80",
       "[Settings]\nWindowPos=120,80\n"},
      {"replace keeps the key's spelling and the rest", kSample, "SETTINGS",
       "windowpos", "5,6",
       "; settings of the sample\n[Other]\nWindowPos=1,2\n\n[Settings]\n"
       "WindowPos=5,6\n; the size\nOutputSize=2\n\n[Last]\nKey=Value\n"},
      {"new key after the last key, before blank lines", kSample, "Settings",
       "New", "x",
       "; settings of the sample\n[Other]\nWindowPos=1,2\n\n[Settings]\n"
       "  WindowPos =  120,80  \n; the size\nOutputSize=2\nNew=x\n\n[Last]\n"
       "Key=Value\n"},
      {"new section at the end", kSample, "Fresh", "A", "1",
       "; settings of the sample\n[Other]\nWindowPos=1,2\n\n[Settings]\n"
       "  WindowPos =  120,80  \n; the size\nOutputSize=2\n\n[Last]\n"
       "Key=Value\n\n[Fresh]\nA=1\n"},
      {"delete a key", kSample, "Settings", "OutputSize", nullptr,
       "; settings of the sample\n[Other]\nWindowPos=1,2\n\n[Settings]\n"
       "  WindowPos =  120,80  \n; the size\n\n[Last]\nKey=Value\n"},
      {"delete a section", kSample, "settings", nullptr, nullptr,
       "; settings of the sample\n[Other]\nWindowPos=1,2\n\n[Last]\n"
       "Key=Value\n"},
      {"delete what is not there", kSample, "Settings", "Nope", nullptr,
       kSample},
      {"delete in no file creates none", nullptr, "S", "K", nullptr, nullptr},
      {"CRLF file keeps CRLF", "[Settings]\r\nWindowPos=1,1\r\n", "Settings",
       "OutputSize", "3", "[Settings]\r\nWindowPos=1,1\r\nOutputSize=3\r\n"},
      {"last line without a line end", "[S]\nA=1", "S", "B", "2",
       "[S]\nA=1\nB=2\n"},
      {"empty section gets its key after the head", "[S]\n\n[T]\n", "S", "K",
       "v", "[S]\nK=v\n\n[T]\n"},
      {"empty file", "", "S", "K", "v", "[S]\nK=v\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[S]\nK=1\n", "s", "k", "2",
       "\xEF\xBB\xBF[S]\nK=2\n"},
  };
  for (const auto &c : cases) {
    unlink(file_.c_str());
    if (c.before)
      Put(c.before);
    EXPECT_TRUE(
        WritePrivateProfileString(c.section, c.key, c.value, file_.c_str()))
        << c.name;
    if (c.after)
      EXPECT_EQ(Get(), c.after) << c.name;
    else
      EXPECT_FALSE(Exists()) << c.name;
  }
}

TEST_F(ProfileTest, FirstSaveWritesBothKeysInOrderAndReadsBack) {
  ASSERT_TRUE(WritePrivateProfileString("Settings", "WindowPos", "65516,80",
                                        file_.c_str()));
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "2", file_.c_str()));
  EXPECT_EQ(Get(), "[Settings]\nWindowPos=65516,80\nOutputSize=2\n");
  EXPECT_EQ(Read("Settings", "WindowPos", ""), "65516,80");
  EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 4, file_.c_str()),
            2u);
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAlone) {
  Put(kSample);
  struct {
    const char *section, *key, *value;
  } const cases[] = {
      {"Settings", "K", "two\nlines"},
      {"Sett\nings", "K", "v"},
      {"Settings", "K=K", "v"},
      {"Sec]tion", "K", "v"},
      {"Settings", "", "v"},
      {"", "K", "v"},
      {nullptr, "K", "v"},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(
        WritePrivateProfileString(c.section, c.key, c.value, file_.c_str()))
        << (c.section ? c.section : "(null)") << "/" << c.key;
  EXPECT_EQ(Get(), kSample);
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", nullptr));
}

TEST_F(ProfileTest, UnwritablePlacesFailAndKeepTheOldFile) {
  // A folder that does not exist.
  std::string inMissing = dir_ + "/no/such/folder/x.ini";
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", inMissing.c_str()));
  // A path whose folder is a file.
  Put(kSample);
  std::string underFile = file_ + "/x.ini";
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", underFile.c_str()));
  EXPECT_EQ(Get(), kSample);
  // A folder in place of the settings file.
  std::string folder = dir_ + "/folder.ini";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", folder.c_str()));
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ProfileTest, ReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permission checks do not apply to root";
  Put(kSample);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_FALSE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Get(), kSample);
}

TEST_F(ProfileTest, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
  std::string big =
      "[Settings]\nOutputSize=1\n" + std::string(4000, ';') + "\n";
  Put(big);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow past 1000 bytes: the new copy cannot be written.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &lim);
    BOOL ok =
        WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str());
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the failed write reports FALSE";
  EXPECT_EQ(Get(), big);
  std::string cmd = "test $(ls -A '" + dir_ + "' | wc -l) -eq 1";
  EXPECT_EQ(system(cmd.c_str()), 0) << "no temporary file is left";
}

TEST_F(ProfileTest, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  Put(kSample);
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string cmd = "test $(ls -A '" + dir_ + "' | wc -l) -eq 1";
  EXPECT_EQ(system(cmd.c_str()), 0) << "only the settings file is left";
}

TEST_F(ProfileTest, LinkIsFollowedAndKept) {
  std::string target = dir_ + "/real.ini";
  Put(target, "[S]\nK=1\n");
  ASSERT_EQ(symlink(target.c_str(), file_.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", file_.c_str()));
  struct stat st;
  ASSERT_EQ(lstat(file_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Get(target), "[S]\nK=2\n");
}

TEST_F(ProfileTest, TwoProcessesWritingAtOnceBothKeepTheirChange) {
  Put("[Settings]\n");
  const int kRounds = 50;
  pid_t child       = fork();
  ASSERT_GE(child, 0);
  const char *mine = child == 0 ? "Child" : "Parent";
  bool allOk       = true;
  for (int i = 0; i < kRounds; ++i) {
    char key[32], value[16];
    snprintf(key, sizeof key, "%s%d", mine, i);
    snprintf(value, sizeof value, "%d", i);
    allOk = WritePrivateProfileString("Settings", key, value, file_.c_str()) &&
            allOk;
  }
  if (child == 0)
    _exit(allOk ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(allOk);
  for (int i = 0; i < kRounds; ++i)
    for (const char *who : {"Child", "Parent"}) {
      std::string key = who + std::to_string(i);
      EXPECT_EQ(
          GetPrivateProfileInt("Settings", key.c_str(), 9999, file_.c_str()),
          UINT(i))
          << key;
    }
}

TEST_F(ProfileTest, GarbageAndLongLinesDoNoHarm) {
  std::string garbage;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    garbage += static_cast<char>(seed >> 16);
  }
  garbage += std::string(100000, 'a') + "\n[Settings]\nOutputSize=1\n";
  garbage += std::string("K\0ey=val\0ue\n", 12);
  Put(garbage);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 4, file_.c_str()),
            1u);
  Read("Settings", "K", "d"); // whatever it finds, it is a string
  char buf[32];
  GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, file_.c_str());
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  std::string after = Get();
  ASSERT_EQ(after.size(), garbage.size());
  size_t at = garbage.find("OutputSize=1");
  EXPECT_EQ(after.substr(0, at), garbage.substr(0, at)) << "kept byte for byte";
  EXPECT_EQ(after[at + 11], '3');
}

} // namespace
