// files_test.cpp - file handles: counts, end of file, full disk, pipes that
// deliver in pieces, folders, injected faults, writes their keeper refuses,
// a replacement whose folder moves, and a read stopped by a request to end.
#include "../unprivileged.h"
#include "folder.h"
#include "posix_names.h"
#include "kernel/ending.h"
#include "waits.h"
#include "hooks.h"
#include "win16.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestClearFaults();
    ASSERT_TRUE(scratch_.Make("kernel_files_"));
    dir_ = scratch_.path();
    TestGetCounts(&before_);
  }
  void TearDown() override {
    TestClearFaults();
    TESTCOUNTS after;
    TestGetCounts(&after);
    EXPECT_EQ(after.openFiles, before_.openFiles) << "file left open";
    scratch_.Remove();
  }
  std::string Path(const char *name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  ScratchFolder scratch_;
  std::string dir_;
  TESTCOUNTS before_{};
};

TEST_F(FilesTest, CreateWriteSeekReadRoundTrip) {
  std::string path = Path("a.bin");
  HFILE f          = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  TESTCOUNTS c;
  TestGetCounts(&c);
  EXPECT_EQ(c.openFiles, before_.openFiles + 1);
  std::vector<unsigned char> data(40000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(_lwrite(f, data.data(), 32768), 32768u);
  EXPECT_EQ(_lwrite(f, data.data() + 32768, 40000 - 32768), 40000u - 32768);
  EXPECT_EQ(_llseek(f, 100, 0), 100);
  unsigned char buf[10];
  EXPECT_EQ(_lread(f, buf, 10), 10u);
  EXPECT_EQ(memcmp(buf, data.data() + 100, 10), 0);
  EXPECT_EQ(_llseek(f, 0, 2), 40000);
  EXPECT_EQ(_llseek(f, -10, 1), 39990);
  EXPECT_EQ(_llseek(f, -1, 0), -1);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
}

TEST_F(FilesTest, ReadAtEndOfFileGivesShortCount) {
  std::string path = Path("ten");
  WriteFile(path, "0123456789");
  HFILE f = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[32];
  EXPECT_EQ(_lread(f, buf, 14), 10u);
  EXPECT_EQ(_lread(f, buf, 14), 0u);
  EXPECT_EQ(_lread(f, buf, 0), 0u);
  // A handle opened for reading cannot write: an error, not a short count.
  EXPECT_EQ(_lwrite(f, "x", 1), 0xFFFFu);
  _lclose(f);
}

TEST_F(FilesTest, UnopenableAndInvalid) {
  std::string missing = Path("missing");
  EXPECT_EQ(_lopen(missing.c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen(dir_.c_str(), OF_READ), HFILE_ERROR) << "a folder";
  EXPECT_EQ(_lcreat(dir_.c_str(), 0), HFILE_ERROR) << "a folder";
  std::string inMissing = Path("no/such/dir.bmp");
  EXPECT_EQ(_lcreat(inMissing.c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("", OF_READ), HFILE_ERROR);
  char buf[4];
  // Descriptor 0 is open in the process but was never handed out here.
  for (HFILE bad : {HFILE(-1), HFILE(0), HFILE(12345)}) {
    EXPECT_EQ(_lread(bad, buf, 4), 0xFFFFu) << bad;
    EXPECT_EQ(_lwrite(bad, buf, 4), 0xFFFFu) << bad;
    EXPECT_EQ(_llseek(bad, 0, 0), -1) << bad;
    EXPECT_EQ(_lclose(bad), HFILE_ERROR) << bad;
  }
}

TEST_F(FilesTest, CreateTruncatesAnExistingFile) {
  std::string path = Path("old");
  WriteFile(path, "old contents");
  HFILE f = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 2), 0);
  _lclose(f);
}

TEST_F(FilesTest, FullDiskGivesShortCountNotError) {
  HFILE f = _lopen("/dev/full", OF_WRITE);
  if (f == HFILE_ERROR)
    GTEST_SKIP() << "/dev/full is not available";
  char buf[100] = {};
  UINT n        = _lwrite(f, buf, sizeof buf);
  EXPECT_LT(n, 100u);
  EXPECT_NE(n, 0xFFFFu);
  _lclose(f);
}

// Not on Windows: named pipes in the file system (mkfifo) are POSIX.
#ifndef _WIN32
TEST_F(FilesTest, PipeDeliveringInPiecesStillGivesFullCounts) {
  std::string in = Path("fifo");
  ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
  // Our own end of the pipe, open before the reader so that the reader
  // waits for data instead of seeing the end at once.
  int w = open(in.c_str(), O_RDWR);
  ASSERT_GE(w, 0);
  HFILE f = _lopen(in.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  const size_t total = 32768 + 100;
  std::thread writer([&] {
    for (size_t i = 0; i < total; i += 37) {
      size_t n = std::min<size_t>(37, total - i);
      std::vector<unsigned char> piece(n);
      for (size_t k = 0; k < n; ++k)
        piece[k] = static_cast<unsigned char>((i + k) % 251);
      // Each piece once the reader has taken the last, so that each of its
      // reads finds one piece; what lies past its 32768 bytes stays for
      // the second call.
      if (i < 32768 && !waits::WaitUntilDrained(w))
        break;
      if (write(w, piece.data(), n) != ssize_t(n))
        break;
    }
    close(w);
  });
  std::vector<unsigned char> buf(32768);
  EXPECT_EQ(_lread(f, buf.data(), 32768), 32768u);
  bool same = true;
  for (size_t k = 0; k < buf.size(); ++k)
    same = same && buf[k] == k % 251;
  EXPECT_TRUE(same);
  writer.join();
  EXPECT_EQ(_lread(f, buf.data(), 32768), 100u) << "end of the pipe";
  _lclose(f);
}

TEST_F(FilesTest, NamedPipeWithoutWriterDoesNotHang) {
  std::string in = Path("lonely");
  ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
  HFILE f = _lopen(in.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[14];
  EXPECT_EQ(_lread(f, buf, 14), 0u) << "nothing there: the end of file";
  _lclose(f);
  EXPECT_EQ(_lopen(in.c_str(), OF_WRITE), HFILE_ERROR) << "no reader";
}
#endif // _WIN32

TEST_F(FilesTest, InjectedReadAndWriteFaults) {
  std::string path = Path("data");
  WriteFile(path, std::string(100, 'z'));
  HFILE f = _lopen(path.c_str(), OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[100];
  TestFailRead(2, 0xFFFF);
  EXPECT_EQ(_lread(f, buf, 10), 10u);
  EXPECT_EQ(_lread(f, buf, 10), 0xFFFFu);
  EXPECT_EQ(_llseek(f, 0, 1), 10) << "an injected error transfers nothing";
  EXPECT_EQ(_lread(f, buf, 10), 10u) << "a fault fires once";

  TestFailRead(1, 3);
  EXPECT_EQ(_lread(f, buf, 10), 3u);
  EXPECT_EQ(_llseek(f, 0, 1), 23) << "a short count really transfers";

  TestFailWrite(1, 4);
  EXPECT_EQ(_llseek(f, 0, 0), 0);
  EXPECT_EQ(_lwrite(f, "abcdefgh", 8), 4u);
  EXPECT_EQ(_llseek(f, 0, 1), 4);
  TestFailWrite(1, 0xFFFF);
  EXPECT_EQ(_lwrite(f, "abcdefgh", 8), 0xFFFFu);
  EXPECT_EQ(_llseek(f, 0, 1), 4);
  EXPECT_EQ(_llseek(f, 0, 0), 0);
  EXPECT_EQ(_lread(f, buf, 6), 6u);
  EXPECT_EQ(std::string(buf, 6), "abcdzz");

  TestFailRead(1, 0xFFFF);
  TestClearFaults();
  EXPECT_EQ(_lread(f, buf, 1), 1u);
  _lclose(f);
}

// _hwrite: a 32-bit count in one call; a short count for a full disk,
// HFILE_ERROR for an error, and injected faults as _lwrite takes them.
TEST_F(FilesTest, HwriteTakesWholeBlocksAndTellsFullDiskFromError) {
  std::string path = Path("big");
  HFILE f          = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  std::vector<unsigned char> data(3 * 1000 * 1000 + 7);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<unsigned char>(i % 253);
  TestTrace(TRUE);
  EXPECT_EQ(_hwrite(f, data.data(), LONG(data.size())), LONG(data.size()));
  TestTrace(FALSE);
  EXPECT_STREQ(TestTraceText(), "_hwrite 3000007");
  EXPECT_EQ(_hwrite(f, data.data(), 0), 0);
  EXPECT_EQ(_hwrite(f, data.data(), -1), HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 2), LONG(data.size()));

  TestFailWrite(1, 5);
  EXPECT_EQ(_hwrite(f, "abcdefgh", 8), 5) << "a short count transfers";
  TestFailWrite(1, 0xFFFF);
  EXPECT_EQ(_hwrite(f, "abcdefgh", 8), HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 1), LONG(data.size()) + 5)
      << "an error transfers nothing";
  _lclose(f);

  std::vector<unsigned char> back(data.size() + 5);
  f = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  for (size_t at = 0; at < back.size(); at += 32768) {
    UINT piece = UINT(std::min<size_t>(32768, back.size() - at));
    ASSERT_EQ(_lread(f, back.data() + at, piece), piece);
  }
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(std::string(back.end() - 5, back.end()), "abcde");
  // A handle opened for reading cannot write: an error, not a short count.
  EXPECT_EQ(_hwrite(f, "x", 1), HFILE_ERROR);
  _lclose(f);

  for (HFILE bad : {HFILE(-1), HFILE(0), HFILE(12345)})
    EXPECT_EQ(_hwrite(bad, "x", 1), HFILE_ERROR) << bad;

  f = _lopen("/dev/full", OF_WRITE);
  if (f == HFILE_ERROR)
    GTEST_SKIP() << "/dev/full is not available";
  LONG n = _hwrite(f, data.data(), 100000);
  EXPECT_GE(n, 0);
  EXPECT_LT(n, 100000);
  _lclose(f);
}

// The keeper of a file's bytes (the page's storage) refuses a write: it is
// taken back, the size and position as before, and reads as a full disk.
struct Keeper {
  static bool keep;
  static int asked;
  static bool Kept(int) {
    ++asked;
    return keep;
  }
  Keeper() {
    keep                    = true;
    asked                   = 0;
    win16::hooks::writeKept = Kept;
  }
  ~Keeper() { win16::hooks::writeKept = nullptr; }
};
bool Keeper::keep = true;
int Keeper::asked = 0;

TEST_F(FilesTest, WriteTheKeeperRefusesIsTakenBackAsAFullDisk) {
  std::string path = Path("kept");
  HFILE f          = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  std::vector<unsigned char> big(100000, 7);
  {
    Keeper k;
    EXPECT_EQ(_lwrite(f, "header", 6), 6u);
    Keeper::keep = false;
    EXPECT_EQ(_lwrite(f, "more", 4), 0u);
    EXPECT_EQ(_hwrite(f, big.data(), LONG(big.size())), 0);
    EXPECT_EQ(_llseek(f, 0, 1), 6);
    // Over bytes already there: only the growth is taken back.
    EXPECT_EQ(_llseek(f, 2, 0), 2);
    EXPECT_EQ(_lwrite(f, "ADER and more", 13), 0u);
    EXPECT_EQ(_llseek(f, 0, 1), 2);
    EXPECT_EQ(_llseek(f, 0, 2), 6);
    Keeper::keep = true;
    EXPECT_EQ(_lwrite(f, "!", 1), 1u);
    EXPECT_EQ(Keeper::asked, 5);
    // Nothing to keep, nothing asked.
    EXPECT_EQ(_lwrite(f, "", 0), 0u);
    EXPECT_EQ(Keeper::asked, 5);
  }
  _lclose(f);
  std::vector<char> back(16);
  f = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  UINT n = _lread(f, back.data(), UINT(back.size()));
  _lclose(f);
  EXPECT_EQ(std::string(back.data(), n), "heADER!");

  // A device's bytes are not the keeper's to refuse.
  f = _lopen("/dev/null", OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  {
    Keeper k;
    Keeper::keep = false;
    EXPECT_EQ(_hwrite(f, big.data(), LONG(big.size())), LONG(big.size()));
    EXPECT_EQ(Keeper::asked, 0);
  }
  _lclose(f);
}

TEST_F(FilesTest, TraceLinesOfTheFileCalls) {
  std::string path = Path("t");
  TestTrace(TRUE);
  HFILE f = _lcreat(path.c_str(), 0);
  _lwrite(f, "0123456789abcd", 14);
  _llseek(f, 0, 0);
  char buf[14];
  _lread(f, buf, 14);
  _lclose(f);
  _lopen(Path("missing").c_str(), OF_READ);
  TestTrace(FALSE);
  EXPECT_STREQ(TestTraceText(),
               "_lcreat\n_lwrite 14\n_llseek\n_lread 14\n_lclose\n_lopen");
}

} // namespace

// The replacement works in the folder it was made in: a folder renamed
// while the file is written still gets it, or loses it when it is
// discarded; no temporary file stays behind either way.
TEST_F(FilesTest, RenamedFolderNeverKeepsTheTemporaryFile) {
  const struct {
    const char *name;
    bool replace;
  } cases[] = {{"replaced", true}, {"discarded", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = Path("before"), after = Path("after");
    ASSERT_EQ(mkdir(before.c_str(), 0700), 0);
    std::string target = before + "/out.bmp";
    char temp[WIN16_MAX_PATH];
    HFILE f = _lcreattemp(target.c_str(), temp);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(rename(before.c_str(), after.c_str()), 0);
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    if (c.replace)
      EXPECT_EQ(_lreplace(temp, target.c_str()), 0);
    else
      EXPECT_EQ(_lremove(temp), 0);
    EXPECT_EQ(FolderNames(after), c.replace
                                      ? std::vector<std::string>{"out.bmp"}
                                      : std::vector<std::string>{});
    ASSERT_TRUE(RemoveTree(after));
  }
}

// Not on Windows: a named pipe (mkfifo) read in a forked child that a
// POSIX signal ends.
#ifndef _WIN32
// A read of a named pipe that no one writes to waits, but a request to
// end the process stops it, as an error, whether it comes before the
// read, while it waits, or after a part has come.
TEST_F(FilesTest, EndRequestStopsAWaitingRead) {
  const struct {
    const char *name;
    bool endFirst;    // the request comes before the read
    const char *sent; // what the writer sends before the request
  } cases[] = {
      {"before the read", true, ""},
      {"while it waits", false, ""},
      {"after a part", false, "abc"},
  };
  std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC); // never closes
    ASSERT_GE(writer, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct sigaction sa {};
      sa.sa_handler = [](int) { win16::kernel::RequestEnd(); };
      sigaction(SIGTERM, &sa, nullptr); // no SA_RESTART, as USER's
      alarm(10);                        // a read that never stops fails
      HFILE f = _lopen(fifo.c_str(), OF_READ);
      if (f == HFILE_ERROR)
        _exit(2);
      if (c.endFirst)
        raise(SIGTERM);
      char b = 1;
      if (write(ready[1], &b, 1) != 1)
        _exit(3);
      char buf[16];
      UINT got = _lread(f, buf, sizeof buf);
      _lclose(f);
      _exit(got == 0xFFFF ? 0 : 1);
    }
    close(ready[1]);
    char b;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    close(ready[0]);
    ASSERT_EQ(write(writer, c.sent, strlen(c.sent)), ssize_t(strlen(c.sent)));
    // Asleep with what was sent taken: the child waits in the read.
    ASSERT_TRUE(waits::WaitUntilAsleep(pid));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read did not fail";
    close(writer);
  }
}

// Not on Windows: symbolic links, the umask and other users' links.
namespace {

bool IsFolder(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// _lmkdir makes every missing folder of a path, as mkdir -p does, and
// fails with the reason when something that is no folder stands in the
// way; links it may follow lead on.
TEST_F(FilesTest, FolderMakerMakesTheWholePath) {
  WriteFile(Path("file"), "x");
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  const struct {
    const char *name, *path;
    int error;          // 0: made
    const char *folder; // what must be a folder afterwards
  } cases[] = {
      {"a new path", "a/b/c", 0, "a/b/c"},
      {"a slash at the end", "d/e//", 0, "d/e"},
      {"dots on the way", "f/./g/../h", 0, "f/h"},
      {"a folder that is there", "a/b", 0, "a/b"},
      {"a file in the way", "file/x", ENOTDIR, nullptr},
      {"a file at the end", "file", ENOTDIR, nullptr},
      {"through a link", "link/i/j", 0, "real/i/j"},
      {"a link that leads nowhere", "dangling/k", ENOENT, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    errno   = 0;
    HFILE r = _lmkdir(Path(c.path).c_str(), 0755);
    int why = errno;
    EXPECT_EQ(r, c.error ? HFILE_ERROR : 0);
    if (c.error) {
      EXPECT_EQ(why, c.error);
    }
    if (c.folder) {
      EXPECT_TRUE(IsFolder(Path(c.folder)));
    }
  }
  EXPECT_FALSE(IsFolder(Path("nowhere")));
  EXPECT_EQ(_lmkdir("/", 0755), 0);
  EXPECT_EQ(_lmkdir("", 0755), HFILE_ERROR);
  EXPECT_EQ(_lmkdir(nullptr, 0755), HFILE_ERROR);
  // The mode asked for, less the umask.
  mode_t mask = umask(022);
  ASSERT_EQ(_lmkdir(Path("m/n").c_str(), 0777), 0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(Path("m/n").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// In a sticky folder that anyone may write, the folder maker follows a
// link only when the user or the folder's owner made it: one that another
// user planted there makes nothing behind it.
TEST_F(FilesTest, FolderMakerDoesNotFollowPlantedLinks) {
  if (!unprivileged::OthersLinksCanBeMade(dir_))
    GTEST_SKIP() << "needs root and owners to make links of other users";
  ASSERT_EQ(mkdir(Path("victim").c_str(), 0700), 0);
  const struct {
    const char *folder;
    mode_t mode;
  } folders[] = {{"sticky", 01777}, {"plain", 0777}};
  for (const auto &f : folders) {
    ASSERT_EQ(mkdir(Path(f.folder).c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path(f.folder).c_str(), f.mode), 0);
  }
  const struct {
    const char *name, *link;
    uid_t owner;
    bool followed;
  } cases[] = {
      {"another user's link", "sticky/evil", 65534, false},
      {"the folder owner's link", "sticky/own", 0, true},
      {"another user's link in a plain folder", "plain/other", 65534, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string link = Path(c.link);
    ASSERT_EQ(symlink("../victim", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
    errno   = 0;
    HFILE r = _lmkdir((link + "/made/here").c_str(), 0777);
    int why = errno;
    if (c.followed) {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(IsFolder(Path("victim/made/here")));
    } else {
      EXPECT_EQ(r, HFILE_ERROR);
      EXPECT_EQ(why, EACCES);
      EXPECT_FALSE(IsFolder(Path("victim/made")));
    }
    ASSERT_TRUE(EmptyFolder(Path("victim")));
    ASSERT_EQ(unlink(link.c_str()), 0);
  }
}

} // namespace
#endif // _WIN32
