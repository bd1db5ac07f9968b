// writedib_test.cpp - WriteScaledDIBFile: the file it writes (headers,
// table, pixels, the writes they go out in), the sizes it refuses, and
// every failure with what it releases and what stays on disk.
#include "bmpfixture.h"
#include "folder.h"

#include <algorithm>
#ifndef _WIN32
#include <grp.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

using Lines = std::vector<std::string>;

class WriteDIBTest : public EngineTest {
protected:
  // Loads a small picture of the given depth (with a 256-, 16- or 2-entry
  // table as the depth asks) whose pixels are a pattern; `fields` gets
  // the file's fields.
  DIBIMAGE LoadSource(uint16_t bits, int32_t width, int32_t height,
                      BmpFields *fields = nullptr) {
    BmpFields s;
    s.bitCount = bits;
    s.width    = width;
    s.height   = height;
    s.xPels    = 3780;
    s.yPels    = 3779;
    if (bits <= 8)
      s.table = MakeTable(1 << bits, 4);
    s.pixels = Pattern(size_t(DIBRowStride(width, bits)) * size_t(height));
    DIBIMAGE img{};
    EXPECT_EQ(Load(BuildBmp(s), &img, "src.bmp"), DIB_OK);
    if (fields)
      *fields = s;
    return img;
  }

  static Bytes Block(HGLOBAL h) {
    const BYTE *p = (const BYTE *)GlobalLock(h);
    Bytes b(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return b;
  }

  // The names in the scratch folder, sorted.
  Lines FolderNames() const { return ::FolderNames(dir_); }

#ifndef _WIN32 // a forked child as another user: POSIX
  // Runs fn in a child process, as uid and gid 65534 when the tests run
  // as root; its result, or -1 when the child did not end normally.
  template <typename Fn> static int AsUnprivilegedUser(Fn fn) {
    pid_t pid = fork();
    if (pid == 0) {
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                             setuid(65534) != 0))
        _exit(200);
      _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
      return -1;
    return WEXITSTATUS(status);
  }
#endif // _WIN32

  static Lines Writes(const Lines &trace) {
    Lines w;
    for (const std::string &l : trace)
      if (l.rfind("_lwrite", 0) == 0 || l.rfind("_hwrite", 0) == 0)
        w.push_back(l);
    return w;
  }
};

struct SizeCase {
  uint16_t bits;
  LONG width, height;
  uint32_t tableSize, offBits, imageSize, fileSize;
};

TEST_F(WriteDIBTest, HeadersSizesAndWrites) {
  const SizeCase cases[] = {
      {8, 640, 480, 1024, 1078, 307200, 308278},
      {24, 640, 480, 0, 54, 921600, 921654},
      {1, 640, 480, 8, 62, 38400, 38462},
      {4, 800, 600, 64, 118, 240000, 240118},
      {24, 1280, 1024, 0, 54, 3932160, 3932214},
  };
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) +
                 "x" + std::to_string(c.height));
    BmpFields s;
    DIBIMAGE img    = LoadSource(c.bits, 5, 3, &s);
    Bytes info      = Block(img.hInfo);
    std::string out = Path("out.bmp");
    TestTrace(TRUE);
    ASSERT_EQ(WriteScaledDIBFile(out.c_str(), &img, c.width, c.height), DIB_OK);
    Lines writes = Writes(SplitLines(TestTraceText()));
    TestTrace(FALSE);

    // Header and table, then the whole pixel block in one write.
    Lines expected = {"_lwrite 14",
                      "_lwrite " + std::to_string(40 + c.tableSize),
                      "_hwrite " + std::to_string(c.imageSize)};
    EXPECT_EQ(writes, expected);

    Bytes file = ReadFile(out);
    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(GetLE16(file, 0), 0x4D42u);    // bfType
    EXPECT_EQ(GetLE32(file, 2), c.fileSize); // bfSize
    EXPECT_EQ(GetLE32(file, 6), 0u);         // bfReserved1, 2
    EXPECT_EQ(GetLE32(file, 10), c.offBits); // bfOffBits
    EXPECT_EQ(GetLE32(file, 14), 40u);       // biSize
    EXPECT_EQ(GetLE32(file, 18), uint32_t(c.width));
    EXPECT_EQ(GetLE32(file, 22), uint32_t(c.height));
    EXPECT_EQ(GetLE16(file, 26), 1u); // biPlanes
    EXPECT_EQ(GetLE16(file, 28), c.bits);
    EXPECT_EQ(GetLE32(file, 30), 0u);          // biCompression
    EXPECT_EQ(GetLE32(file, 34), c.imageSize); // biSizeImage
    EXPECT_EQ(GetLE32(file, 38), 3780u);
    EXPECT_EQ(GetLE32(file, 42), 3779u);
    EXPECT_TRUE(std::equal(file.begin() + 54, file.begin() + 54 + c.tableSize,
                           info.begin() + 40));

    // The pixels are the resampler's output, bottom row first.
    Bytes expectedPixels(c.imageSize, 0);
    Bytes src = Block(img.hBits);
    ASSERT_EQ(ScaleDIBBits(expectedPixels.data(), WORD(c.width), WORD(c.height),
                           src.data(), 5, 3, c.bits),
              DIB_OK);
    EXPECT_TRUE(std::equal(expectedPixels.begin(), expectedPixels.end(),
                           file.begin() + c.offBits));
    Release(img);
  }
  ExpectNothingLeft();
}

TEST_F(WriteDIBTest, CallOrder) {
  DIBIMAGE img    = LoadSource(8, 4, 3);
  std::string out = Path("out.bmp");
  TestTrace(TRUE);
  ASSERT_EQ(WriteScaledDIBFile(out.c_str(), &img, 6, 2), DIB_OK);
  EXPECT_EQ(SplitLines(TestTraceText()),
            (Lines{// the range test on the source header
                   "GlobalLock", "GlobalUnlock",
                   // steps 1 to 10: header, pixels, resampling
                   "GlobalAlloc 0x0002 1064", "GlobalLock", "GlobalLock",
                   "GlobalUnlock", "GlobalAlloc 0x0042 16", "GlobalLock",
                   "GlobalLock",
                   // the resampler's column map, 6 entries of 4 bytes, 8
                   // bytes for an unpacked source row and one block of 16
                   // pixels (36 bytes)
                   "GlobalAlloc 0x0002 68", "GlobalLock", "GlobalUnlock",
                   "GlobalFree", "GlobalUnlock",
                   // steps 11 to 16: the file
                   "_lcreattemp", "_lwrite 14", "_lwrite 1064", "GlobalUnlock",
                   "GlobalFree", "_hwrite 16", "GlobalUnlock", "GlobalFree",
                   "_lclose", "_lreplace"}));
  TestTrace(FALSE);
  Release(img);
  ExpectNothingLeft();
}

// Same size: the pixels come back unchanged but for the padding, which
// is zero, and the header is the header block as loaded.
TEST_F(WriteDIBTest, SameSizeCopiesPixelsWithZeroPadding) {
  BmpFields s;
  s.width     = 3;
  s.height    = 2;
  s.table     = MakeTable(256, 4);
  s.sizeImage = 77;
  s.pixels    = {1, 2, 3, 0xFF, 4, 5, 6, 0xEE};
  DIBIMAGE img{};
  ASSERT_EQ(Load(BuildBmp(s), &img), DIB_OK);
  std::string out = Path("out.bmp");
  ASSERT_EQ(WriteScaledDIBFile(out.c_str(), &img, 3, 2), DIB_OK);
  Bytes file = ReadFile(out);
  Bytes info = Block(img.hInfo);
  ASSERT_EQ(file.size(), 14u + 1064 + 8);
  EXPECT_TRUE(std::equal(info.begin(), info.end(), file.begin() + 14));
  EXPECT_EQ(GetLE32(file, 34), 8u);
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()),
            (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
  Release(img);
  ExpectNothingLeft();
}

TEST_F(WriteDIBTest, CoreHeaderSourceGivesTheFortyByteForm) {
  BmpFields s;
  s.headerSize = 12;
  s.bitCount   = 4;
  s.width      = 2;
  s.height     = 2;
  s.table      = MakeTable(16, 3);
  s.pixels     = Pattern(8);
  DIBIMAGE img{};
  ASSERT_EQ(Load(BuildBmp(s), &img), DIB_OK);
  std::string out = Path("out.bmp");
  ASSERT_EQ(WriteScaledDIBFile(out.c_str(), &img, 7, 5), DIB_OK);
  Bytes file = ReadFile(out);
  ASSERT_EQ(file.size(), 14u + 40 + 64 + 20);
  EXPECT_EQ(GetLE32(file, 10), 118u);
  EXPECT_EQ(GetLE32(file, 14), 40u);
  for (size_t at : {30, 38, 42, 46, 50})
    EXPECT_EQ(GetLE32(file, at), 0u) << "field at " << at;
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(file[54 + 4 * i], uint8_t(i));
    EXPECT_EQ(file[55 + 4 * i], uint8_t(i + 1));
    EXPECT_EQ(file[56 + 4 * i], uint8_t(i + 2));
    EXPECT_EQ(file[57 + 4 * i], 0);
  }
  Release(img);
}

// biClrUsed and biClrImportant describe the table written, which always
// has 2^bits entries (none at 24 bits): a value beyond it is written as
// 0, a smaller one is kept.
TEST_F(WriteDIBTest, ColourCountsDescribeTheTableWritten) {
  const struct {
    uint16_t bits;
    uint32_t clrUsed, clrImportant, usedOut, importantOut;
  } cases[] = {
      {8, 16, 16, 16, 16},
      {8, 256, 255, 256, 255},
      {8, 257, 0xFFFFFFFF, 0, 0},
      {8, 0xFFFFFFFF, 20, 0, 20},
      {4, 16, 17, 16, 0},
      {4, 0, 0, 0, 0},
      {1, 2, 3, 2, 0},
      {1, 0x10000, 1, 0, 1},
      {24, 1, 1, 0, 0},
      {24, 0xFFFFFFFF, 0, 0, 0},
      {24, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " +
                 std::to_string(c.clrUsed) + "/" +
                 std::to_string(c.clrImportant));
    BmpFields s;
    s.bitCount     = c.bits;
    s.width        = 2;
    s.height       = 2;
    s.clrUsed      = c.clrUsed;
    s.clrImportant = c.clrImportant;
    int colors     = c.bits <= 8 ? 1 << c.bits : 0;
    int inFile =
        c.clrUsed >= 1 && int64_t(c.clrUsed) < colors ? int(c.clrUsed) : colors;
    s.table  = MakeTable(inFile, 4);
    s.pixels = Pattern(size_t(DIBRowStride(2, c.bits)) * 2);
    DIBIMAGE img{};
    ASSERT_EQ(Load(BuildBmp(s), &img), DIB_OK);
    std::string out = Path("out.bmp");
    ASSERT_EQ(WriteScaledDIBFile(out.c_str(), &img, 4, 4), DIB_OK);
    Bytes file = ReadFile(out);
    EXPECT_EQ(GetLE32(file, 46), c.usedOut);
    EXPECT_EQ(GetLE32(file, 50), c.importantOut);
    // The whole table goes out, the entries the file did not hold as 0.
    EXPECT_EQ(GetLE32(file, 10), 54u + 4 * colors);
    Bytes table(file.begin() + 54, file.begin() + 54 + 4 * colors);
    Bytes expected = s.table;
    expected.resize(size_t(4 * colors), 0);
    EXPECT_EQ(table, expected);
    Release(img);
  }
  ExpectNothingLeft();
}

// The reader has closed the file, so it can be rewritten in place; the
// picture in memory stays as loaded.
TEST_F(WriteDIBTest, OutputMayBeTheSourceFile) {
  BmpFields s;
  DIBIMAGE img    = LoadSource(24, 3, 3, &s);
  Bytes pixels    = Block(img.hBits);
  std::string src = Path("src.bmp");
  ASSERT_EQ(WriteScaledDIBFile(src.c_str(), &img, 2, 1), DIB_OK);
  Bytes file = ReadFile(src);
  EXPECT_EQ(file.size(), 54u + 8);
  EXPECT_EQ(GetLE32(file, 18), 2u);
  EXPECT_EQ(Block(img.hBits), pixels);
  Release(img);
  ExpectNothingLeft();
}

// Sizes the resampler cannot take, of the source or the new picture, are
// refused before anything is allocated or created.
TEST_F(WriteDIBTest, OutOfRangeSizesAreRefusedUpFront) {
  const struct {
    uint16_t bits;
    int32_t srcWidth, srcHeight;
    LONG width, height;
    WORD code;
  } cases[] = {
      {8, 2, 2, 0, 5, DIB_ERR_SIZE},      {8, 2, 2, 5, 0, DIB_ERR_SIZE},
      {8, 2, 2, -1, 5, DIB_ERR_SIZE},     {8, 2, 2, 5, -480, DIB_ERR_SIZE},
      {8, 2, 2, 32768, 1, DIB_ERR_SIZE},  {8, 2, 2, 1, 32768, DIB_ERR_SIZE},
      {24, 2, 2, 21845, 1, DIB_ERR_SIZE}, // rows of 65536 bytes
      {24, 2, 2, 21844, 1, DIB_OK},       // rows of 65532 bytes
      {8, 2, 2, 32767, 1, DIB_OK},        {1, 2, 2, 1, 32767, DIB_OK},
      {8, 0, 2, 4, 4, DIB_ERR_SIZE},      {8, 2, 0, 4, 4, DIB_ERR_SIZE},
      {8, 40000, 1, 4, 4, DIB_ERR_SIZE},  {8, -1, 3, 4, 4, DIB_ERR_SIZE},
      {24, 21845, 1, 4, 4, DIB_ERR_SIZE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.srcWidth) + "x" +
                 std::to_string(c.srcHeight) + " to " +
                 std::to_string(c.width) + "x" + std::to_string(c.height));
    // The reader refuses such sources itself; one is made by changing a
    // loaded picture's header.
    DIBIMAGE img   = LoadSource(c.bits, 2, 2);
    auto *lpbi     = (LPBITMAPINFOHEADER)GlobalLock(img.hInfo);
    lpbi->biWidth  = c.srcWidth;
    lpbi->biHeight = c.srcHeight;
    GlobalUnlock(img.hInfo);
    std::string out = Path("out.bmp");
    TestTrace(TRUE);
    EXPECT_EQ(WriteScaledDIBFile(out.c_str(), &img, c.width, c.height), c.code);
    std::string trace = TestTraceText();
    TestTrace(FALSE);
    if (c.code == DIB_ERR_SIZE) {
      EXPECT_EQ(trace, "GlobalLock\nGlobalUnlock");
      EXPECT_FALSE(Exists(out));
    } else {
      EXPECT_TRUE(Exists(out));
      remove(out.c_str());
    }
    Release(img);
  }
  ExpectNothingLeft();
}

struct WriteFault {
  const char *name;
  int allocNth, writeNth;
  UINT writeResult;
  bool badPath;
  WORD code;
  Lines tail;
};

// A 4 x 3 8-bit source to 300 x 200: 60000 bytes of pixels, written in
// one _hwrite; the resampler's work block takes 1200 + 8 bytes. Whatever fails,
// the existing output file keeps its bytes and no new file stays beside it.
TEST_F(WriteDIBTest, EveryFailureReleasesWhatItHoldsAndChangesNoFile) {
  const Lines both    = {"GlobalUnlock", "GlobalFree", "GlobalUnlock",
                         "GlobalFree"};
  const Lines discard = {"_lremove", "_lclose"};
  auto with           = [](Lines head, const Lines &rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  };
  const Lines pixelsOnly   = {"GlobalUnlock", "GlobalFree"};
  const WriteFault cases[] = {
      {"header block",
       1,
       0,
       0,
       false,
       DIB_ERR_MEMORY,
       {"GlobalUnlock", "GlobalAlloc 0x0002 1064"}},
      {"pixel block",
       2,
       0,
       0,
       false,
       DIB_ERR_MEMORY,
       {"GlobalAlloc 0x0042 60000", "GlobalUnlock", "GlobalFree"}},
      {"column map", 3, 0, 0, false, DIB_ERR_MEMORY,
       with({"GlobalAlloc 0x0002 1892", "GlobalUnlock"}, both)},
      {"create", 0, 0, 0, true, DIB_ERR_CREATE, with({"_lcreattemp"}, both)},
      {"file header short", 0, 1, 5, false, DIB_ERR_DISKFULL,
       with(with({"_lwrite 14"}, both), discard)},
      {"file header error", 0, 1, 0xFFFF, false, DIB_ERR_WRITE,
       with(with({"_lwrite 14"}, both), discard)},
      {"info short", 0, 2, 10, false, DIB_ERR_DISKFULL,
       with(with({"_lwrite 1064"}, pixelsOnly), with(pixelsOnly, discard))},
      {"info error", 0, 2, 0xFFFF, false, DIB_ERR_WRITE,
       with(with({"_lwrite 1064"}, pixelsOnly), with(pixelsOnly, discard))},
      {"pixels store nothing", 0, 3, 0, false, DIB_ERR_DISKFULL,
       with(with({"_hwrite 60000"}, pixelsOnly), discard)},
      {"pixels short by one", 0, 3, 59999, false, DIB_ERR_DISKFULL,
       with(with({"_hwrite 60000"}, pixelsOnly), discard)},
      {"pixels error", 0, 3, 0xFFFF, false, DIB_ERR_WRITE,
       with(with({"_hwrite 60000"}, pixelsOnly), discard)},
  };
  for (const WriteFault &c : cases) {
    SCOPED_TRACE(c.name);
    DIBIMAGE img = LoadSource(8, 4, 3);
    Bytes info = Block(img.hInfo), pixels = Block(img.hBits);
    std::string out = c.badPath ? Path("missing/out.bmp") : Path("out.bmp");
    if (!c.badPath)
      WriteFile("out.bmp", Bytes{'k', 'e', 'e', 'p'});
    TestClearFaults();
    if (c.allocNth)
      TestFailGlobalAlloc(c.allocNth);
    if (c.writeNth)
      TestFailWrite(c.writeNth, c.writeResult);
    TestTrace(TRUE);
    EXPECT_EQ(WriteScaledDIBFile(out.c_str(), &img, 300, 200), c.code);
    EXPECT_EQ(Tail(SplitLines(TestTraceText()), c.tail.size()), c.tail);
    TestTrace(FALSE);
    if (c.badPath)
      EXPECT_FALSE(Exists(out));
    else
      EXPECT_EQ(ReadFile(out), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(FolderNames(), (Lines{"out.bmp", "src.bmp"}));
    // The source is unchanged and unlocked.
    EXPECT_EQ(GlobalFlags(img.hInfo) & 0xFF, 0);
    EXPECT_EQ(GlobalFlags(img.hBits) & 0xFF, 0);
    EXPECT_EQ(Block(img.hInfo), info);
    EXPECT_EQ(Block(img.hBits), pixels);
    Release(img);
    ExpectNothingLeft();
  }
}

// Converting a file onto itself when the disk fills: the source keeps
// every byte, and the picture in memory can still be written elsewhere.
TEST_F(WriteDIBTest, FailedConversionOntoTheSourceKeepsIt) {
  DIBIMAGE img    = LoadSource(24, 3, 3);
  std::string src = Path("src.bmp");
  Bytes before    = ReadFile(src);
  TestFailWrite(3, 1000); // the pixels: the disk is full
  EXPECT_EQ(WriteScaledDIBFile(src.c_str(), &img, 640, 480), DIB_ERR_DISKFULL);
  EXPECT_EQ(ReadFile(src), before);
  EXPECT_EQ(FolderNames(), Lines{"src.bmp"});
  EXPECT_EQ(WriteScaledDIBFile(src.c_str(), &img, 64, 48), DIB_OK);
  EXPECT_EQ(ReadFile(src).size(), 54u + 192 * 48);
  Release(img);
  ExpectNothingLeft();
}

// Not on Windows, to the end: named pipes, devices, symbolic links, POSIX
// permission bits and the umask, and a forked writer as another user.
#ifndef _WIN32
// Only a regular file is replaced: a named pipe (which has no reader and
// would hang a writer), a device or a folder is refused before anything
// is written, and stays what it was.
TEST_F(WriteDIBTest, OnlyRegularFilesAreWritten) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("pipe", Path("to-pipe").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  DIBIMAGE img = LoadSource(8, 4, 3);
  const struct {
    std::string path;
    mode_t type; // 0: nothing there afterwards
  } cases[] = {
      {Path("pipe"), S_IFIFO},     {Path("folder"), S_IFDIR},
      {Path("to-pipe"), S_IFLNK},  {"/dev/null", S_IFCHR},
      {"/dev/full", S_IFCHR},      {Path("dangling/x.bmp"), 0},
      {Path("dangling"), S_IFLNK},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    TestTrace(TRUE);
    EXPECT_EQ(WriteScaledDIBFile(c.path.c_str(), &img, 300, 200),
              DIB_ERR_CREATE);
    Lines trace = SplitLines(TestTraceText());
    TestTrace(FALSE);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string &l) {
                              return l.rfind("_lwrite", 0) == 0;
                            }),
              0);
    struct stat st;
    if (c.type == 0) {
      EXPECT_NE(lstat(c.path.c_str(), &st), 0);
    } else {
      ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
  }
  EXPECT_EQ(FolderNames(),
            (Lines{"dangling", "folder", "pipe", "src.bmp", "to-pipe"}));
  Release(img);
  ExpectNothingLeft();
}

// A replaced file keeps its permission bits, a new one gets 0666 less the
// umask; a symlink's target is replaced and the link stays a link.
TEST_F(WriteDIBTest, ReplacedFilesKeepModeAndLinks) {
  DIBIMAGE img = LoadSource(8, 4, 3);
  WriteFile("kept.bmp", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(chmod(Path("kept.bmp").c_str(), 0604), 0);
  WriteFile("target.bmp", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(chmod(Path("target.bmp").c_str(), 0640), 0);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../target.bmp", Path("sub/link.bmp").c_str()), 0);
  mode_t oldMask = umask(027);
  EXPECT_EQ(WriteScaledDIBFile(Path("kept.bmp").c_str(), &img, 5, 5), DIB_OK);
  EXPECT_EQ(WriteScaledDIBFile(Path("new.bmp").c_str(), &img, 5, 5), DIB_OK);
  EXPECT_EQ(WriteScaledDIBFile(Path("sub/link.bmp").c_str(), &img, 6, 6),
            DIB_OK);
  umask(oldMask);
  struct stat st;
  ASSERT_EQ(stat(Path("kept.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_size, 1078 + 40);
  ASSERT_EQ(stat(Path("new.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(lstat(Path("sub/link.bmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("target.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(GetLE32(ReadFile(Path("target.bmp")), 18), 6u);
  EXPECT_EQ(FolderNames(),
            (Lines{"kept.bmp", "new.bmp", "src.bmp", "sub", "target.bmp"}));
  Release(img);
  ExpectNothingLeft();
}

// What the user may not write stays as it is: a read-only file, and a
// file in a read-only folder. Run as an unprivileged user when the tests
// run as root, for whom neither is read-only.
TEST_F(WriteDIBTest, ReadOnlyTargetsAreRefused) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  WriteFile("ro.bmp", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(chmod(Path("ro.bmp").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(Path("rodir").c_str(), 0755), 0);
  WriteFile("rodir/in.bmp", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(chmod(Path("rodir").c_str(), 0555), 0);
  DIBIMAGE img = LoadSource(8, 4, 3);
  for (const std::string &target :
       {Path("ro.bmp"), Path("rodir/in.bmp"), Path("rodir/new.bmp")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(AsUnprivilegedUser([&] {
                return int(WriteScaledDIBFile(target.c_str(), &img, 5, 5));
              }),
              DIB_ERR_CREATE);
  }
  EXPECT_EQ(ReadFile(Path("ro.bmp")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFile(Path("rodir/in.bmp")), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(Exists(Path("rodir/new.bmp")));
  ASSERT_EQ(chmod(Path("rodir").c_str(), 0755), 0);
  Release(img);
  ExpectNothingLeft();
}
#endif // _WIN32

} // namespace
