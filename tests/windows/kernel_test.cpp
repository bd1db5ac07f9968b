// kernel_test.cpp - KERNEL on Windows (run under Wine): the replace by
// rename, files shared for deletion, names
// are UTF-8 whatever the code page, a new settings file has CRLF and a
// second write to it succeeds (its lock's identity check), paths keep
// their drive, folders are made one by one, the pending temporary files
// can be removed at once, and the user's folders are the system's.
#include "kernel/path.h"
#include "win16.h"
#include "win16ext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class WindowsKernel : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vestrola-kernel-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A path of the scratch folder, in UTF-8 as the stand-in takes it.
  std::string At(const std::string &utf8) const {
    return (dir_ / fs::u8path(utf8)).u8string();
  }
  static std::string Read(const std::string &utf8) {
    std::ifstream f(fs::u8path(utf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static void Write(const std::string &utf8, const std::string &bytes) {
    HFILE h = _lcreat(utf8.c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR) << utf8;
    ASSERT_EQ(_lwrite(h, bytes.data(), UINT(bytes.size())), bytes.size());
    ASSERT_EQ(_lclose(h), 0);
  }
  size_t Entries() const {
    return size_t(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

TEST_F(WindowsKernel, ReplacesByRenameLeavingNothingBehind) {
  std::string target = At("OUT.BMP");
  Write(target, "old");
  char temp[WIN16_MAX_PATH];
  HFILE h = _lcreattemp(target.c_str(), temp);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(Read(target), "old"); // untouched until the new file is whole
  ASSERT_EQ(_lwrite(h, "new", 3), 3u);
  ASSERT_EQ(_lclose(h), 0);
  EXPECT_EQ(_lreplace(temp, target.c_str()), 0);
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Entries(), 1u); // no temporary file left beside it
}

// Files are opened shared for deletion: one the program still reads can
// be deleted, and its reader keeps what it opened.
TEST_F(WindowsKernel, AFileOpenForReadingCanBeDeleted) {
  std::string path = At("open.bmp");
  Write(path, "data");
  HFILE reader = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(reader, HFILE_ERROR);
  EXPECT_EQ(_lremove(path.c_str()), 0);
  char got[5] = {};
  EXPECT_EQ(_lread(reader, got, 4), 4u);
  EXPECT_STREQ(got, "data");
  EXPECT_EQ(_lclose(reader), 0);
  EXPECT_FALSE(fs::exists(fs::u8path(path)));
}

TEST_F(WindowsKernel, RemovingTheNewFileLeavesTheTargetAlone) {
  std::string target = At("keep.bmp");
  Write(target, "kept");
  char temp[WIN16_MAX_PATH];
  HFILE h = _lcreattemp(target.c_str(), temp);
  ASSERT_NE(h, HFILE_ERROR);
  ASSERT_EQ(_lclose(h), 0);
  EXPECT_EQ(_lremove(temp), 0);
  EXPECT_EQ(Read(target), "kept");
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(_lreplace(temp, target.c_str()), HFILE_ERROR); // gone
}

TEST_F(WindowsKernel, NamesBeyondTheCodePage) {
  const std::string names[] = {"\xc3\x9c"
                               "ber.bmp",                      // Über
                               "\xe5\x86\x99\xe7\x9c\x9f.bmp", // 写真
                               "\xce\xb1\xce\xb2.bmp"};        // αβ
  for (const std::string &n : names) {
    std::string path = At(n);
    Write(path, n);
    EXPECT_TRUE(fs::exists(fs::u8path(path))) << n;
    EXPECT_EQ(Read(path), n);
    char temp[WIN16_MAX_PATH];
    HFILE h = _lcreattemp(path.c_str(), temp);
    ASSERT_NE(h, HFILE_ERROR) << n;
    ASSERT_EQ(_lclose(h), 0);
    EXPECT_EQ(_lreplace(temp, path.c_str()), 0) << n;
    EXPECT_EQ(Read(path), "") << n;
  }
}

TEST_F(WindowsKernel, SettingsFileHasCrlfAndTakesASecondWrite) {
  std::string ini = At("vestrola.INI");
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "WindowPos", "10,20", ini.c_str()));
  EXPECT_EQ(Read(ini), "[Settings]\r\nWindowPos=10,20\r\n");
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "2", ini.c_str()));
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "WindowPos", "30,40", ini.c_str()));
  EXPECT_EQ(Read(ini), "[Settings]\r\nWindowPos=30,40\r\nOutputSize=2\r\n");
  char buf[32];
  GetPrivateProfileString("Settings", "OutputSize", "", buf, sizeof buf,
                          ini.c_str());
  EXPECT_STREQ(buf, "2");
  EXPECT_EQ(Entries(), 1u); // the lock's temporary file is gone
}

// The folder maker takes either slash and makes every missing folder on
// the way; a file standing where a folder should be fails it.
TEST_F(WindowsKernel, MakesFoldersOneByOne) {
  std::string deep = At("a") + "\\b/c\\";
  ASSERT_EQ(_lmkdir(deep.c_str(), 0700), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  EXPECT_EQ(_lmkdir(deep.c_str(), 0700), 0); // there already: fine
  Write(At("file"), "x");
  std::string under = At("file") + "\\sub";
  EXPECT_EQ(_lmkdir(under.c_str(), 0700), HFILE_ERROR);
  EXPECT_FALSE(fs::exists(dir_ / "file" / "sub"));
}

// A pending new file is what the end signals' handler removes; the
// target stays as it was.
TEST_F(WindowsKernel, RemovesThePendingTemporaryFiles) {
  std::string target = At("OUT.BMP");
  Write(target, "old");
  char temp[WIN16_MAX_PATH];
  HFILE h = _lcreattemp(target.c_str(), temp);
  ASSERT_NE(h, HFILE_ERROR);
  ASSERT_EQ(Entries(), 2u);
  _lremovetempfiles();
  EXPECT_EQ(_lclose(h), 0); // a file removed while open goes at its close
  EXPECT_FALSE(fs::exists(fs::u8path(temp)));
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(_lremove(temp), HFILE_ERROR); // gone already
  EXPECT_EQ(Entries(), 1u);
}

// The home is %USERPROFILE% and the configuration folder %APPDATA%, as
// the system sets them; a buffer too small gives none.
TEST(WindowsFolders, HomeAndConfigurationComeFromTheSystem) {
  char buf[WIN16_MAX_PATH];
  ASSERT_NE(getenv("USERPROFILE"), nullptr);
  ASSERT_NE(getenv("APPDATA"), nullptr);
  EXPECT_EQ(GetUserHomeFolder(buf, sizeof buf),
            int(strlen(getenv("USERPROFILE"))));
  EXPECT_STREQ(buf, getenv("USERPROFILE"));
  EXPECT_EQ(GetUserConfigFolder(buf, sizeof buf),
            int(strlen(getenv("APPDATA"))));
  EXPECT_STREQ(buf, getenv("APPDATA"));
  EXPECT_EQ(GetUserConfigFolder(buf, 2), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(IsFolderWritable(getenv("APPDATA")));
  EXPECT_FALSE(
      IsFolderWritable((std::string(getenv("APPDATA")) + "\\none").c_str()));
}

TEST(WindowsPaths, FoldersKeepTheirDrive) {
  struct Case {
    const char *path, *dir;
  } const cases[] = {
      {"C:\\a\\b.bmp", "C:\\a"},
      {"C:\\b.bmp", "C:\\"},
      {"C:/b.bmp", "C:/"},
      {"b.bmp", "."},
      {"\\\\srv\\share\\b.bmp", "\\\\srv\\share"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(win16::kernel::DirName(c.path), c.dir) << c.path;
}

TEST(WindowsPaths, ModuleFileNameIsTheExe) {
  char path[WIN16_MAX_PATH];
  int n = GetModuleFileName(0, path, sizeof path);
  ASSERT_GT(n, 3);
  std::string p(path, size_t(n));
  EXPECT_EQ(p[1], ':');
  EXPECT_EQ(p.substr(p.size() - 21), "kernel_win32_test.exe");
}

} // namespace
