// replace_test.cpp - how the writer puts its file in place of another:
// the owner it keeps, what it flushes to disk, and the symlinks it will
// not follow.
#include "bmpfixture.h"
#include "folder.h"
#include "../unprivileged.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

class ReplaceTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0); // the writer's child gets in
    BmpFields s;
    s.width  = 4;
    s.height = 3;
    s.table  = MakeTable(256, 4);
    s.pixels = Pattern(size_t(DIBRowStride(4, 8)) * 3);
    ASSERT_EQ(Load(BuildBmp(s), &img_, "src.bmp"), DIB_OK);
  }
  void TearDown() override {
    Release(img_);
    ExpectNothingLeft();
    EngineTest::TearDown();
  }
  WORD Write(const std::string &path) {
    return WriteScaledDIBFile(path.c_str(), &img_, 5, 5);
  }
  // Names in a folder of the scratch folder, sorted.
  Lines Names(const std::string &folder) const {
    return FolderNames(Path(folder));
  }
  static bool IsOutput(const Bytes &b) {
    return b.size() == 1078 + 40 && b[0] == 'B' && b[1] == 'M';
  }
  DIBIMAGE img_{};
};

const Bytes kOld       = {'o', 'l', 'd'};
constexpr uid_t kOther = 4321; // a user that is neither us nor the writer

// A replaced file keeps its owner, group and mode (set-ID bits too); a
// file whose owner the writer cannot give back is left as it was.
TEST_F(ReplaceTest, ReplacedFileKeepsItsOwner) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of other users";
  const struct {
    const char *name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool asWriter; // written by uid 65534 instead of root
    WORD code;
  } cases[] = {
      {"root over nobody's file", 65534, 65534, 0664, false, DIB_OK},
      {"root over nobody's file of root's group", 65534, 0, 0640, false,
       DIB_OK},
      {"root over a set-group-ID file", 65534, 65534, 02775, false, DIB_OK},
      {"nobody over another user's file", kOther, 65534, 0666, true,
       DIB_ERR_CREATE},
  };
  ASSERT_EQ(mkdir(Path("out").c_str(), 0777), 0);
  ASSERT_TRUE(unprivileged::GiveToWriter(Path("out")));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = WriteFile("out/file.bmp", kOld);
    ASSERT_EQ(chown(target.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    int code = unprivileged::InChild(c.asWriter, [&] { return Write(target); });
    EXPECT_EQ(code, c.code);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.code == DIB_OK)
      EXPECT_TRUE(IsOutput(ReadFile(target)));
    else
      EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Names("out"), Lines{"file.bmp"});
    ASSERT_EQ(unlink(target.c_str()), 0);
  }
}

// What reaches the disk: a file that replaces another is flushed before
// the rename and its folder after it, so that one of the two survives a
// power loss; a new file, or one thrown away, is not waited for.
TEST_F(ReplaceTest, OnlyAReplacementIsFlushed) {
  WriteFile("victim.bmp", kOld);
  ASSERT_EQ(symlink("victim.bmp", Path("link.bmp").c_str()), 0);
  const Lines replaced = {"_lclose", "fsync", "_lreplace", "fsync folder"};
  const struct {
    const char *name, *file;
    int failWrite; // the nth write fails: the file is thrown away
    Lines want;
  } cases[] = {
      {"new file", "new.bmp", 0, {"_lclose", "_lreplace"}},
      {"existing file", "victim.bmp", 0, replaced},
      {"through a link", "link.bmp", 0, replaced},
      {"failed replacement", "victim.bmp", 3, {"_lremove", "_lclose"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestClearFaults();
    if (c.failWrite)
      TestFailWrite(c.failWrite, 0xFFFF);
    TestTrace(TRUE);
    EXPECT_EQ(Write(Path(c.file)), c.failWrite ? DIB_ERR_WRITE : DIB_OK);
    Lines got;
    for (const std::string &l : SplitLines(TestTraceText()))
      if (l == "_lclose" || l.rfind("fsync", 0) == 0 || l == "_lreplace" ||
          l == "_lremove")
        got.push_back(l);
    TestTrace(FALSE);
    EXPECT_EQ(got, c.want);
  }
  TestClearFaults();
  EXPECT_EQ(Names(""), (Lines{"link.bmp", "new.bmp", "src.bmp", "victim.bmp"}));
}

// In a sticky folder that anyone may write, a symlink is followed only
// when the writer or the folder's owner made it, whether it stands for
// the file or for a folder on the way: one planted by another user is
// refused, and neither it nor the file it names changes.
TEST_F(ReplaceTest, PlantedSymlinksAreNotFollowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make links of other users";
  // The writer's own file, and the folders the links stand in; all but
  // "plain" and "closed" are like /tmp: root's, sticky, open to all.
  ASSERT_EQ(mkdir(Path("home").c_str(), 0755), 0);
  ASSERT_TRUE(unprivileged::GiveToWriter(Path("home")));
  std::string victim = WriteFile("home/victim.bmp", kOld);
  ASSERT_TRUE(unprivileged::GiveToWriter(victim));
  const struct {
    const char *folder;
    mode_t mode;
  } folders[] = {
      {"tmp", 01777}, {"plain", 0777}, {"closed", 01755}, {"tmp2", 01777}};
  for (const auto &f : folders) {
    ASSERT_EQ(mkdir(Path(f.folder).c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path(f.folder).c_str(), f.mode), 0);
  }
  const struct {
    const char *name, *link, *to;
    uid_t owner;
    const char *through; // what is written behind the link
    bool followed;
  } cases[] = {
      {"another user's link", "tmp/a.bmp", "../home/victim.bmp", kOther, "",
       false},
      {"the writer's own link", "tmp/b.bmp", "../home/victim.bmp", 65534, "",
       true},
      {"the folder owner's link", "tmp/c.bmp", "../home/victim.bmp", 0, "",
       true},
      {"another user's link in a plain folder", "plain/d.bmp",
       "../home/victim.bmp", kOther, "", true},
      {"another user's link in a closed folder", "closed/e.bmp",
       "../home/victim.bmp", kOther, "", true},
      {"the writer's link to another user's link", "tmp2/f.bmp", "../tmp/a.bmp",
       65534, "", false},
      {"another user's link to a folder", "tmp/g", "../home", kOther,
       "/victim.bmp", false},
      {"a new file behind another user's folder link", "tmp/h", "../home",
       kOther, "/new.bmp", false},
      {"the writer's own link to a folder", "tmp/i", "../home", 65534,
       "/victim.bmp", true},
  };
  for (const auto &c : cases) {
    std::string link = Path(c.link);
    ASSERT_EQ(symlink(c.to, link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("home/victim.bmp", kOld);
    std::string link = Path(c.link), target = link + c.through;
    EXPECT_EQ(unprivileged::InChild(true, [&] { return Write(target); }),
              c.followed ? DIB_OK : DIB_ERR_CREATE);
    if (c.followed)
      EXPECT_TRUE(IsOutput(ReadFile(victim)));
    else
      EXPECT_EQ(ReadFile(victim), kOld);
    EXPECT_EQ(Names("home"), Lines{"victim.bmp"});
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_EQ(Names(""),
            (Lines{"closed", "home", "plain", "src.bmp", "tmp", "tmp2"}));
}

} // namespace
