// profile_test.cpp - profile files as text before and after each call:
// reading every kind of miss, numbers, writing, deleting, atomic
// replacement, concurrent writers and garbage.
#include "../unprivileged.h"
#include "folder.h"
#include "posix_names.h"
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VESTROLA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESTROLA_TEST_ASAN 1
#endif
#endif
#ifndef VESTROLA_TEST_ASAN
#define VESTROLA_TEST_ASAN 0
#endif

#if VESTROLA_TEST_ASAN
// A block too large comes back as null, as from malloc when memory is
// short, instead of ending the test: ReadWithoutMemoryGivesTheDefault.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

namespace {

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Make("kernel_profile_"));
    dir_  = scratch_.path();
    file_ = dir_ + "/test.ini";
  }
  void TearDown() override {
    TestSetProfileLockWait(0);
    scratch_.Remove();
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
  // Entries of the scratch folder: the settings file and what lies beside.
  int Entries() const { return static_cast<int>(FolderNames(dir_).size()); }

#ifndef _WIN32 // forked writers, other users and /proc: POSIX
  // The permission cases' writer: see unprivileged.h.
  static void GiveToWriter(const std::string &path) {
    ASSERT_TRUE(unprivileged::GiveToWriter(path)) << path;
  }
  static void DropToWriter() {
    unprivileged::DropToWriter();
  }
  static int InChild(bool drop, const std::function<int()> &fn) {
    return unprivileged::InChild(drop, fn);
  }
  static int AsWriter(const std::function<int()> &fn) {
    return InChild(true, fn);
  }
  // A "Name:  123 kB" line of /proc/self/status, in kB.
  static long StatusKb(const char *name) {
    FILE *f = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && fgets(line, sizeof line, f))
      if (strncmp(line, name, strlen(name)) == 0)
        kb = atol(line + strlen(name));
    if (f)
      fclose(f);
    return kb;
  }
#endif // _WIN32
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
  ScratchFolder scratch_;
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

// Not on Windows, up to GarbageAndLongLinesDoNoHarm: each test needs a
// forked writer (as another user, killed, or under a memory or file size
// limit), flock, a named pipe, /proc, POSIX permission bits or symbolic
// links.
#ifndef _WIN32
TEST_F(ProfileTest, ReadOnlyFolderKeepsTheOldFile) {
  Put(kSample);
  GiveToWriter(file_);
  GiveToWriter(dir_);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(AsWriter([&] {
              return WritePrivateProfileString("Settings", "OutputSize", "3",
                                               file_.c_str())
                         ? 1
                         : 0;
            }),
            0);
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Get(), kSample);
  EXPECT_EQ(Entries(), 1) << "no temporary file either";
}

// A file that the writer may not change, or could replace only by taking
// it from its owner, stays as it is, owner and mode included.
TEST_F(ProfileTest, FilesTheWriterMayNotChangeAreLeftAlone) {
  struct {
    const char *name;
    bool writersOwn; // false: another user's (only when run as root)
    mode_t mode;
    bool written;
  } const cases[] = {
      {"own file, 0644", true, 0644, true},
      {"own file, 0444", true, 0444, false},
      {"another user's file, 0644", false, 0644, false},
      {"another user's file, 0666", false, 0666, false},
  };
  GiveToWriter(dir_); // the folder is the writer's: only the file is in the way
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.writersOwn && geteuid() != 0) {
      printf("  (%s: needs root to make another user's file)\n", c.name);
      continue;
    }
    unlink(file_.c_str());
    Put(kSample);
    if (c.writersOwn)
      GiveToWriter(file_);
    ASSERT_EQ(chmod(file_.c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(stat(file_.c_str(), &before), 0);
    int ok = AsWriter([&] {
      return WritePrivateProfileString("Settings", "OutputSize", "3",
                                       file_.c_str())
                 ? 1
                 : 0;
    });
    EXPECT_EQ(ok, c.written ? 1 : 0);
    struct stat after;
    ASSERT_EQ(stat(file_.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (c.written) {
      EXPECT_NE(Get(), kSample);
    } else {
      EXPECT_EQ(Get(), kSample);
      EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    }
    EXPECT_EQ(Entries(), 1) << "no temporary file is left";
  }
}

// A pipe must not stop the program before its window appears; neither
// it nor a device is ever written to.
TEST_F(ProfileTest, PipesAndDevicesReadAsMissingAndAreNeverWritten) {
  std::string fifo = dir_ + "/fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const std::string &path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    int rc = InChild(false, [&] {
      alarm(10); // a call that blocks ends the child by SIGALRM
      char buf[32];
      GetPrivateProfileString("Settings", "WindowPos", "32767,32767", buf,
                              sizeof buf, path.c_str());
      if (strcmp(buf, "32767,32767") != 0)
        return 2;
      if (GetPrivateProfileInt("Settings", "OutputSize", 4, path.c_str()) != 4)
        return 3;
      if (WritePrivateProfileString("Settings", "OutputSize", "3",
                                    path.c_str()))
        return 4;
      return 0;
    });
    EXPECT_EQ(rc, 0) << "2/3: not the default, 4: written, -14: it blocked";
  }
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Entries(), 1) << "nothing beside the pipe";
}

// Another writer's lock (ours: the temporary file is 0600, so only the
// same user can hold it) delays a write by at most the bound (2 seconds,
// set shorter here), and the temporary file it leaves is reused by the
// next writer.
TEST_F(ProfileTest, WaitForAnotherWriterIsBounded) {
  Put(kSample);
  std::string tmp = file_ + ".tmp";
  int held        = open(tmp.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(write(held, "half-written", 12), 12);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // A short bound, so that waiting it out costs the test little.
  const double bound = 0.2;
  TestSetProfileLockWait(DWORD(bound * 1000));
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0)
    _exit(
        WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str())
            ? 1
            : 0);
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  double secs =
      double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the write fails with FALSE";
  EXPECT_GE(secs, bound * 0.75) << "it waited for the lock";
  EXPECT_LT(secs, 10.0) << "but not without bound";
  close(held);
  EXPECT_EQ(Get(), kSample);
  // The lock is free: the next writer reuses the file left behind.
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 9, file_.c_str()),
            3u);
  EXPECT_EQ(Entries(), 1) << "the temporary file is gone";
}

// Anyone who may read the folder or the file can lock them; neither
// holds a writer up, and no other user can take the writers' own lock.
TEST_F(ProfileTest, LocksOfOtherUsersDoNotHoldAWriterUp) {
  Put(kSample);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const bool otherUser = geteuid() == 0; // else the holder is ourselves
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    DropToWriter();
    int d = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    int f = open(file_.c_str(), O_RDONLY);
    char c =
        d >= 0 && f >= 0 && flock(d, LOCK_EX) == 0 && flock(f, LOCK_EX) == 0
            ? 1
            : 0;
    std::string tmp = file_ + ".tmp";
    if (otherUser && open(tmp.c_str(), O_RDWR | O_CREAT, 0600) >= 0)
      c = 2;
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0)
      _exit(1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 1)
      << "0: the locks were not taken, 2: it took the writers' lock";
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  EXPECT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  clock_gettime(CLOCK_MONOTONIC, &t1);
  EXPECT_LT(t1.tv_sec - t0.tv_sec, 2) << "it waited for the other locks";
  ASSERT_EQ(write(done[1], &c, 1), 1);
  waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]})
    close(fd);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "OutputSize", 9, file_.c_str()),
            3u);
}

// Writers killed at random moments of their save leave the settings file
// whole and at most one temporary file, which the next writer takes.
TEST_F(ProfileTest, KilledWritersLeaveAtMostOneTemporaryFile) {
  std::string text = "[Settings]\nOutputSize=1\n[Filler]\n";
  while (text.size() < 200000)
    text += "Key" + std::to_string(text.size()) + "=value\n";
  Put(text);
  unsigned seed = 4321;
  for (int round = 0; round < 200; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i)
        WritePrivateProfileString("Settings", "OutputSize", (i & 1) ? "2" : "3",
                                  file_.c_str());
    }
    seed = seed * 1103515245u + 12345u;
    usleep(200 + (seed >> 16) % 3000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_LE(Entries(), 2) << "round " << round;
  }
  UINT v = GetPrivateProfileInt("Settings", "OutputSize", 9, file_.c_str());
  EXPECT_TRUE(v == 1 || v == 2 || v == 3) << v;
  EXPECT_EQ(Get().size(), text.size()) << "the file is whole";
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "4", file_.c_str()));
  EXPECT_EQ(Entries(), 1) << "the next writer took the temporary file";
}

// Memory grows with the file alone: a 50 MB file of short lines is read
// with well under 4 times its size (the time is bench_profile's).
TEST_F(ProfileTest, LargeFileIsReadInLinearMemory) {
  const size_t kSize = 50u * 1000 * 1000;
  {
    std::string text = "[Filler]\n";
    text.reserve(kSize + 64);
    while (text.size() < kSize)
      text += "K=V\n";
    text += "[Settings]\nWindowPos=120,80\n";
    Put(text);
  }
  int rc = InChild(false, [&] {
    // Reset the peak, then measure how far one read raises it.
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (!f || fputs("5", f) < 0 || fclose(f) != 0)
      return 7;
    long before = StatusKb("VmRSS:");
    char buf[32];
    GetPrivateProfileString("Settings", "WindowPos", "", buf, sizeof buf,
                            file_.c_str());
    if (strcmp(buf, "120,80") != 0)
      return 2;
    if (GetPrivateProfileInt("Filler", "K", 9, file_.c_str()) != 0)
      return 3;
    long grown = StatusKb("VmHWM:") - before;
    return grown * 1024 < long(4 * kSize) ? 0 : 4;
  });
  EXPECT_EQ(rc, 0) << "2/3: wrong value, 4: too much memory, 7: no peak reset";
}

// A file too large for the memory at hand reads as missing: the caller's
// default, never an empty text.
TEST_F(ProfileTest, ReadWithoutMemoryGivesTheDefault) {
  Put("[Settings]\nWindowPos=1,2\nOutputSize=1\n");
  // Sparse: 2 GB long, with no room taken on the disk.
  ASSERT_EQ(truncate(file_.c_str(), 2048L << 20), 0);
  int rc = InChild(false, [&] {
#if !VESTROLA_TEST_ASAN
    // Under the sanitizer its options refuse the block instead.
    struct rlimit lim = {1024L << 20, 1024L << 20};
    struct rlimit cur;
    getrlimit(RLIMIT_AS, &cur);
    if (cur.rlim_cur == RLIM_INFINITY || cur.rlim_cur > lim.rlim_cur)
      setrlimit(RLIMIT_AS, &lim);
#endif
    char buf[32];
    int n = GetPrivateProfileString("Settings", "WindowPos", "32767,32767", buf,
                                    sizeof buf, file_.c_str());
    if (n != 11 || strcmp(buf, "32767,32767") != 0)
      return 2;
    if (GetPrivateProfileInt("Settings", "OutputSize", 4, file_.c_str()) != 4)
      return 3;
    return 0;
  });
  EXPECT_EQ(rc, 0);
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
  EXPECT_EQ(Entries(), 1) << "no temporary file is left";
}

TEST_F(ProfileTest, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  Put(kSample);
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(
      WritePrivateProfileString("Settings", "OutputSize", "3", file_.c_str()));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1) << "only the settings file is left";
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

// The settings file in a sticky folder that anyone may write (a program
// kept in /tmp): a link planted there by another user is not written
// through, one of the user's own or the folder owner's is.
TEST_F(ProfileTest, PlantedLinkInAStickyFolderIsNotFollowed) {
  if (!unprivileged::OthersLinksCanBeMade(dir_))
    GTEST_SKIP() << "needs root and owners to make links of other users";
  std::string priv = dir_ + "/private", sticky = dir_ + "/sticky";
  ASSERT_EQ(mkdir(priv.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string kSecret = "root's own\n";
  const struct {
    const char *name;
    uid_t owner;
    bool followed;
  } cases[] = {
      {"another user's link", unprivileged::kNobody, false},
      {"the user's own link", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string secret = priv + "/secret", ini = sticky + "/vestrola.INI";
    Put(secret, kSecret);
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(symlink(secret.c_str(), ini.c_str()), 0);
    ASSERT_EQ(lchown(ini.c_str(), c.owner, c.owner), 0);
    EXPECT_EQ(
        WritePrivateProfileString("Settings", "OutputSize", "2", ini.c_str()),
        c.followed ? TRUE : FALSE);
    EXPECT_EQ(Get(secret),
              c.followed ? kSecret + "\n[Settings]\nOutputSize=2\n" : kSecret);
    struct stat st;
    ASSERT_EQ(lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(FolderNames(sticky), std::vector<std::string>{"vestrola.INI"});
    EXPECT_EQ(FolderNames(priv), std::vector<std::string>{"secret"});
    ASSERT_EQ(unlink(ini.c_str()), 0);
  }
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
#endif // _WIN32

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
