// filedlg_test.cpp - the Open and Save As dialogs on the headless screen,
// driven as a user drives them: keys and clicks from the idle hook while
// the dialog's own loop waits. The dialogs are opened by the application's
// own callers, which share one OPENFILENAME.
#include "window_fixture.h"
#include "commdlg/filedlg.h"
#include "controls/folders.h"
#include "folder.h"
#include "hooks.h"
#include "posix_names.h"
#include "vestrola.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <pwd.h>
#endif
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace wintest;

namespace {

// ------------------------------------------------------------- fixture

void Touch(const std::string &path) {
  std::ofstream(path) << "x";
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// A folder of bitmaps and others, the current directory while a test runs:
//   a.bmp B.BMP img9.bmp img10.bmp notes.txt .hidden.bmp
//   pics/inner.bmp  .config/
class FileDialogTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(scratch_.Make("commdlg_test_"));
    char real[PATH_MAX];
    ASSERT_NE(realpath(scratch_.path().c_str(), real), nullptr);
    dir_ = real;
    for (const char *f : {"a.bmp", "B.BMP", "img9.bmp", "img10.bmp",
                          "notes.txt", ".hidden.bmp"})
      Touch(dir_ + "/" + f);
    mkdir((dir_ + "/pics").c_str(), 0755);
    mkdir((dir_ + "/.config").c_str(), 0755);
    Touch(dir_ + "/pics/inner.bmp");
    oldCwd_ = Cwd();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const char *home = getenv("HOME");
    oldHome_         = home ? home : "";
    hadHome_         = home != nullptr;
    setenv("HOME", dir_.c_str(), 1);
    MakeParent();
  }
  void TearDown() override {
    script_.Remove();
    if (hadHome_)
      setenv("HOME", oldHome_.c_str(), 1);
    else
      unsetenv("HOME");
    if (!oldCwd_.empty())
      (void)chdir(oldCwd_.c_str());
    scratch_.Remove();
    HeadlessTest::TearDown();
  }

  // Runs one dialog of the application's (Save As or Open) with the
  // script's steps; fails when a step was left over or the fallback had to
  // close a box.
  BOOL Run(bool save, int16_t size = 80) {
    return RunDialog([&] {
      return save ? GetSaveBitmapName(parent_, buf_, size)
                  : GetOpenBitmapName(parent_, buf_, size);
    });
  }

  // The same for a dialog that `open` opens.
  BOOL RunDialog(const std::function<BOOL()> &open) {
    TESTCOUNTS before, after;
    TestGetCounts(&before);
    script_.Install();
    BOOL r = open();
    script_.Remove();
    TestPumpMessages();
    // The dialog leaves nothing behind: windows, DCs, GDI objects, memory.
    TestGetCounts(&after);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.globalBlocks, before.globalBlocks);
    EXPECT_TRUE(script_.Finished()) << "steps left over";
    EXPECT_EQ(script_.Overruns(), 0) << "a box stayed open after the steps";
    script_ = Script();
    return r;
  }

  void Step(std::function<void()> fn) { script_.Step(std::move(fn)); }

  static HWND Dlg() { return GetActiveWindow(); }
  static HWND Item(int id) { return GetDlgItem(Dlg(), id); }
  static std::string ItemText(int id) { return WindowText(Item(id)); }

  // Clicks, once or twice, the item with this text in one of the lists.
  static void ClickItem(int id, const std::string &text, bool twice) {
    HWND list = Item(id);
    POINT pt  = ItemCentre(list, FindItem(list, text));
    if (twice)
      TestDoubleClick(pt.x, pt.y);
    else
      TestClick(pt.x, pt.y);
  }

  void TypeAndEnter(const std::string &text) {
    Step([text] {
      SetFocus(Item(FILEDLG_IDC_FILENAME));
      SendMessage(Item(FILEDLG_IDC_FILENAME), EM_SETSEL, 0, MAKELPARAM(0, -1));
      TestTypeText(text.c_str());
      TestKeyPress(VK_RETURN);
    });
  }

  ScratchFolder scratch_;
  std::string dir_, oldCwd_, oldHome_;
  bool hadHome_             = false;
  char buf_[WIN16_MAX_PATH] = {};
  Script script_;
};

// ------------------------------------------------------- the first Open

TEST_F(FileDialogTest, FirstOpenPreselectsBmpWithAnEmptyNameAndCaseBlindList) {
  Step([] {
    EXPECT_EQ(WindowText(Dlg()), "Open");
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES), "BMP Files (*.BMP)");
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES_LABEL), "List Files of &Type:");
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "");
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILENAME));
    // Lower and upper case under "*.BMP", numbers in order, no dot files.
    const std::vector<std::string> files = {"a.bmp", "B.BMP", "img9.bmp",
                                            "img10.bmp"};
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)), files);
    std::vector<std::string> dirs = ListItems(Item(FILEDLG_IDC_DIRS));
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs.front(), "/");
    EXPECT_EQ(dirs.back(), "pics"); // ".config" is hidden
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(g_ofn.nFilterIndex, 1u);
}

// The folder tree: the path's folders open and indented by depth, the
// current folder's sub-folders closed one level deeper.
TEST_F(FileDialogTest, FolderTreeShowsThePathAndTheSubFolders) {
  Step([this] {
    HWND dirs = Item(FILEDLG_IDC_DIRS);
    int n     = (int)SendMessage(dirs, LB_GETCOUNT, 0, 0);
    int depth = 0;
    for (size_t p = 1; p < dir_.size(); ++p)
      if (dir_[p] == '/')
        ++depth;
    ++depth; // the last component
    ASSERT_EQ(n, depth + 2);
    for (int i = 0; i <= depth; ++i) {
      DWORD data = (DWORD)SendMessage(dirs, LB_GETITEMDATA, (WPARAM)i, 0);
      EXPECT_EQ(FOLDER_DEPTH(data), i);
      EXPECT_TRUE(data & FOLDER_OPEN);
    }
    DWORD sub = (DWORD)SendMessage(dirs, LB_GETITEMDATA, (WPARAM)(n - 1), 0);
    EXPECT_EQ(FOLDER_DEPTH(sub), depth + 1);
    EXPECT_FALSE(sub & FOLDER_OPEN);
    // The current folder is the selected one, and the path is shown.
    EXPECT_EQ(SendMessage(dirs, LB_GETCURSEL, 0, 0), depth);
    std::string shown = ItemText(FILEDLG_IDC_PATH);
    std::string tail  = dir_.substr(dir_.rfind('/'));
    EXPECT_NE(shown.find(tail), std::string::npos) << shown;
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

#ifdef _WIN32
// On Windows the dialog is 3.1's: the path from its drive with
// backslashes, the tree's top named "c:\\", and the "Drives:" list with
// the system's drives, the current one chosen.
TEST_F(FileDialogTest, WindowsShowsDrivesAndBackslashedPaths) {
  Step([] {
    // The path, shortened from the left when long ("...\\pics").
    std::string path = ItemText(FILEDLG_IDC_PATH);
    EXPECT_NE(path.find('\\'), std::string::npos) << path;
    EXPECT_EQ(path.find('/'), std::string::npos) << path;
    std::vector<std::string> dirs = ListItems(Item(FILEDLG_IDC_DIRS));
    ASSERT_FALSE(dirs.empty());
    std::string top = dirs.front();
    ASSERT_EQ(top.size(), 3u) << top;
    EXPECT_TRUE(islower((unsigned char)top[0])) << top;
    EXPECT_EQ(top.substr(1), ":\\");
    EXPECT_EQ(ItemText(FILEDLG_IDC_PLACES_LABEL), "Dri&ves:");
    HWND drives = Item(FILEDLG_IDC_PLACES);
    int n       = (int)SendMessage(drives, CB_GETCOUNT, 0, 0);
    bool found  = false;
    for (int i = 0; i < n; ++i) {
      char item[64] = "";
      SendMessage(drives, CB_GETLBTEXT, (WPARAM)i, (LPARAM)item);
      found = found || std::string(item).rfind(top.substr(0, 2), 0) == 0;
    }
    EXPECT_TRUE(found) << "no " << top.substr(0, 2) << " in the drives";
    EXPECT_EQ(ItemText(FILEDLG_IDC_PLACES).substr(0, 2), top.substr(0, 2));
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}
#endif

// ------------------------------------------- the filter index carries over

TEST_F(FileDialogTest, AllFilesChosenInOpenCarriesOverToBothDialogs) {
  // Keyboard only: Tab from the name box past the two lists to the types.
  Step([] {
    TestKeyPress(VK_TAB);
    TestKeyPress(VK_TAB);
    TestKeyPress(VK_TAB);
  });
  Step([] {
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_TYPES));
    TestKeyPress(VK_DOWN);
  });
  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES), "All Files (*.*)");
    std::vector<std::string> files = ListItems(Item(FILEDLG_IDC_FILES));
    EXPECT_NE(std::find(files.begin(), files.end(), "notes.txt"), files.end());
  });
  TypeAndEnter("notes.txt");
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/notes.txt");
  EXPECT_EQ(g_ofn.nFilterIndex, 2u);

  Step([] {
    EXPECT_EQ(WindowText(Dlg()), "Save As");
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES_LABEL), "Save File as &Type:");
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES), "All Files (*.*)");
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "");
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(true));

  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES), "All Files (*.*)");
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
  // A cancelled dialog writes nothing back.
  EXPECT_EQ(g_ofn.nFilterIndex, 2u);
}

struct FilterIndexCase {
  DWORD index;
  const char *shown;
};

TEST_F(FileDialogTest, FilterIndexOutOfRangeShowsTheFirstPattern) {
  const FilterIndexCase cases[] = {
      {0, "BMP Files (*.BMP)"},
      {2, "All Files (*.*)"},
      {3, "BMP Files (*.BMP)"},
      {0xFFFFFFFF, "BMP Files (*.BMP)"},
  };
  g_bFirstOpen = FALSE;
  for (const FilterIndexCase &c : cases) {
    g_ofn.nFilterIndex = c.index;
    std::string want   = c.shown;
    Step([want] {
      EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES), want);
      TestKeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(Run(false)) << c.index;
  }
}

// -------------------------------------------------------------- Cancel

enum CancelHow { kEsc, kCancelButton, kClose };

TEST_F(FileDialogTest, CancelEscAndCloseReturnZero) {
  for (bool save : {false, true}) {
    for (CancelHow how : {kEsc, kCancelButton, kClose}) {
      Step([how] {
        if (how == kEsc)
          TestKeyPress(VK_ESCAPE);
        if (how == kCancelButton) {
          POINT pt = CentreOf(Item(IDCANCEL));
          TestClick(pt.x, pt.y);
        }
        if (how == kClose)
          TestKeyPressWith(VK_F4, FALSE, FALSE, TRUE);
      });
      strcpy(buf_, "stale");
      EXPECT_FALSE(Run(save)) << save << " " << how;
      EXPECT_EQ(CommDlgExtendedError(), 0u);
      EXPECT_STREQ(buf_, "");
    }
  }
  EXPECT_TRUE(IsWindowEnabled(parent_));
}

// ------------------------------------------------------------- Save As

TEST_F(FileDialogTest, SaveAsTypedNameComesBackWithoutAnExtension) {
  TypeAndEnter("OUT");
  ASSERT_TRUE(Run(true));
  EXPECT_EQ(std::string(buf_), dir_ + "/OUT");
  EXPECT_EQ(g_ofn.nFileOffset, dir_.size() + 1);
  EXPECT_EQ(g_ofn.nFileExtension, strlen(buf_)); // no extension: the NUL
  EXPECT_FALSE(Exists(dir_ + "/OUT"));           // no test file was created
}

// The application's Save As asks first (OFN_OVERWRITEPROMPT: below, and
// the ui tests); without that flag an existing name comes back as it is.
TEST_F(FileDialogTest, SaveAsExistingFileIsReturnedWithoutAQuestion) {
  TestTrace(TRUE);
  TypeAndEnter("a.bmp");
  ASSERT_TRUE(RunDialog([&] {
    PrepareFileDialog(parent_, buf_, 80,
                      OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                          OFN_NOTESTFILECREATE);
    return GetSaveFileName(&g_ofn);
  }));
  TestTrace(FALSE);
  EXPECT_EQ(std::string(buf_), dir_ + "/a.bmp");
  EXPECT_EQ(std::string(TestTraceText()).find("MessageBox"), std::string::npos)
      << TestTraceText();
  EXPECT_EQ(g_ofn.nFileOffset, dir_.size() + 1);
  EXPECT_EQ(g_ofn.nFileExtension, dir_.size() + 1 + 2); // "bmp" after "a."
}

TEST_F(FileDialogTest, SaveAsIntoAMissingFolderIsRefused) {
  TypeAndEnter("nowhere/x.bmp");
  Step([] {
    HWND box = GetActiveWindow();
    EXPECT_EQ(WindowText(box), "Save As");
    EXPECT_NE(AllText(box).find("Path not found"), std::string::npos)
        << AllText(box);
    TestKeyPress(VK_RETURN);
  });
  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "nowhere/x.bmp");
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(true));
}

// --------------------------------------------------------- buffer sizes

TEST_F(FileDialogTest, PathLongerThanTheBufferGivesBufferTooSmall) {
  const std::string want = dir_ + "/a.bmp";
  struct {
    int size;
    bool fits;
  } cases[] = {
      {(int)want.size() + 1, true}, {(int)want.size(), false}, {8, false}};
  for (auto c : cases) {
    TypeAndEnter("a.bmp");
    BOOL r = Run(false, (int16_t)c.size);
    EXPECT_EQ(r != 0, c.fits) << c.size;
    if (c.fits) {
      EXPECT_EQ(std::string(buf_), want);
      EXPECT_EQ(CommDlgExtendedError(), 0u);
    } else {
      EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    }
  }
}

TEST_F(FileDialogTest, WrongStructureSizeFailsWithoutADialog) {
  // The 16-bit layout's size (72) is ours too where pointers have 32
  // bits, as in the page: there it would open a real dialog.
  const DWORD ours = sizeof(OPENFILENAME);
  for (DWORD size : {DWORD(0), DWORD(72), ours - 1, ours + 4}) {
    if (size == ours)
      continue;
    SCOPED_TRACE(size);
    OPENFILENAME ofn{};
    char file[80]   = "";
    ofn.lStructSize = size;
    ofn.lpstrFile   = file;
    ofn.nMaxFile    = sizeof file;
    TESTCOUNTS before, after;
    TestGetCounts(&before);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    TestGetCounts(&after);
    EXPECT_EQ(before.windows, after.windows);
  }
  EXPECT_FALSE(GetOpenFileName(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);
}

// ------------------------------------------------------- a missing file

TEST_F(FileDialogTest, MissingFileGetsAMessageAndTheDialogStaysOpen) {
  HWND dlg = 0;
  TypeAndEnter("missing.bmp");
  Step([&dlg] {
    HWND box = GetActiveWindow();
    dlg      = GetWindow(box, GW_OWNER);
    EXPECT_EQ(WindowText(box), "Open");
    EXPECT_NE(AllText(box).find("missing.bmp"), std::string::npos);
    EXPECT_NE(AllText(box).find("File not found."), std::string::npos)
        << AllText(box);
    TestKeyPress(VK_RETURN);
  });
  Step([&dlg] {
    EXPECT_EQ(GetActiveWindow(), dlg);
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "missing.bmp");
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILENAME));
  });
  TypeAndEnter("B.BMP"); // the dialog still works
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/B.BMP");
}

// ------------------------------------------------ walking through folders

TEST_F(FileDialogTest, CurrentDirectoryFollowsTheUser) {
  TypeAndEnter("pics");
  Step([this] {
    EXPECT_EQ(Cwd(), dir_ + "/pics");
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"inner.bmp"});
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "*.BMP");
  });
  TypeAndEnter("inner.bmp");
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/pics/inner.bmp");
  EXPECT_EQ(Cwd(), dir_ + "/pics");

  // The next dialog of either kind opens there.
  Step([] {
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"inner.bmp"});
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(true));
  EXPECT_EQ(Cwd(), dir_ + "/pics");
}

// A folder typed into the name box and Enter: the dialog moves there and
// the box holds the chosen type's pattern again, whichever way the folder
// was named, in either dialog.
TEST_F(FileDialogTest, TypedFolderPutsTheTypesPatternBack) {
  const struct {
    const char *typed; // '@' is the test folder
    const char *start; // the folder the dialog opens in, under the test's
    const char *want;  // where it is afterwards, the same
    bool allFiles;     // "All Files" chosen before the folder is typed
    bool save;
  } cases[] = {
      {"pics", "", "/pics", false, false},
      {"@/pics/", "", "/pics", false, false},
      {"..", "/pics", "", false, false},
      {"~", "/pics", "", false, true},
      {".", "", "", false, false},
      {"pics", "", "/pics", true, false},
      {"pics", "", "/pics", false, true},
  };
  for (const auto &c : cases) {
    std::string typed = c.typed;
    if (typed[0] == '@')
      typed = dir_ + typed.substr(1);
    SCOPED_TRACE(typed + (c.allFiles ? ", All Files" : "") +
                 (c.save ? ", Save As" : ""));
    ASSERT_EQ(chdir((dir_ + c.start).c_str()), 0);
    g_ofn.nFilterIndex = 1;
    if (c.allFiles) {
      Step([] {
        SetFocus(Item(FILEDLG_IDC_TYPES));
        TestKeyPress(VK_DOWN); // "All Files (*.*)"
      });
    }
    TypeAndEnter(typed);
    Step([this, &c] {
      EXPECT_EQ(Cwd(), dir_ + c.want);
      EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), c.allFiles ? "*.*" : "*.BMP");
      EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILENAME));
      TestKeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(Run(c.save));
  }
}

struct TypedPathCase {
  const char *typed;
  const char *want; // relative to the test folder
};

TEST_F(FileDialogTest, TypedPathsAbsoluteRelativeAndHome) {
  const TypedPathCase cases[] = {
      {"@/pics/inner.bmp", "/pics/inner.bmp"}, // '@' is the test folder
      {"../a.bmp", "/a.bmp"},
      {"./../pics/../B.BMP", "/B.BMP"},
      {"~/pics/inner.bmp", "/pics/inner.bmp"},
  };
  for (const TypedPathCase &c : cases) {
    ASSERT_EQ(chdir((dir_ + "/pics").c_str()), 0);
    std::string typed = c.typed;
    if (typed[0] == '@')
      typed = dir_ + typed.substr(1);
    TypeAndEnter(typed);
    ASSERT_TRUE(Run(false)) << typed;
    EXPECT_EQ(std::string(buf_), dir_ + c.want);
    // The chosen file's folder is the current one afterwards.
    std::string wantDir = dir_ + c.want;
    EXPECT_EQ(Cwd(), wantDir.substr(0, wantDir.rfind('/')));
  }
}

TEST_F(FileDialogTest, TypedPatternFiltersTheList) {
  TypeAndEnter("*.TXT");
  Step([] {
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "*.TXT");
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

// How the user walks from the test folder into "pics".
enum class Walk { DoubleClickInTree, TypedName, EnterInTree };

struct PatternCase {
  const char *typed;
  Walk walk;
  std::vector<std::string> listed; // in pics, under the pattern
};

// A typed pattern stays in force in the next folder, and the name box
// shows it there again, whichever way the folder changed.
TEST_F(FileDialogTest, TypedPatternComesBackAfterAChangeOfFolder) {
  for (const char *f :
       {"file1905.bmp", "file1915.bmp", "file2005.bmp", "readme.txt"})
    Touch(dir_ + "/pics/" + f);
  const PatternCase cases[] = {
      {"*.*",
       Walk::DoubleClickInTree,
       {"file1905.bmp", "file1915.bmp", "file2005.bmp", "inner.bmp",
        "readme.txt"}},
      {"file19?5.bmp", Walk::TypedName, {"file1905.bmp", "file1915.bmp"}},
      {"*.txt", Walk::EnterInTree, {"readme.txt"}},
  };
  for (const PatternCase &c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    TypeAndEnter(c.typed);
    Step([&c] {
      EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), c.typed);
      // The user picks a file first: the box then holds its name.
      if (!ListItems(Item(FILEDLG_IDC_FILES)).empty())
        ClickItem(FILEDLG_IDC_FILES, ListItems(Item(FILEDLG_IDC_FILES))[0],
                  false);
    });
    Step([&c] {
      switch (c.walk) {
      case Walk::DoubleClickInTree:
        ClickItem(FILEDLG_IDC_DIRS, "pics", true);
        break;
      case Walk::TypedName:
        SetFocus(Item(FILEDLG_IDC_FILENAME));
        SendMessage(Item(FILEDLG_IDC_FILENAME), EM_SETSEL, 0,
                    MAKELPARAM(0, -1));
        TestTypeText("pics");
        TestKeyPress(VK_RETURN);
        break;
      case Walk::EnterInTree: {
        HWND dirs = Item(FILEDLG_IDC_DIRS);
        SetFocus(dirs);
        SendMessage(dirs, LB_SETCURSEL, (WPARAM)FindItem(dirs, "pics"), 0);
        TestKeyPress(VK_RETURN);
        break;
      }
      }
    });
    Step([this, &c] {
      EXPECT_EQ(Cwd(), dir_ + "/pics");
      EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), c.typed);
      EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)), c.listed);
      TestKeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(Run(false));
  }
}

// Choosing a type gives the typed pattern up: the list follows the type,
// and a folder typed then puts the type's pattern into the name box.
TEST_F(FileDialogTest, ChosenTypeReplacesATypedPattern) {
  Touch(dir_ + "/pics/readme.txt");
  TypeAndEnter("*.txt");
  Step([] {
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"notes.txt"});
    HWND types = Item(FILEDLG_IDC_TYPES);
    SetFocus(types);
    TestKeyPress(VK_DOWN); // "All Files (*.*)"
  });
  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "*.*");
    std::vector<std::string> files = ListItems(Item(FILEDLG_IDC_FILES));
    EXPECT_NE(std::find(files.begin(), files.end(), "a.bmp"), files.end());
    TestKeyPress(VK_UP); // "BMP Files (*.BMP)"
  });
  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "*.BMP");
    SetFocus(Item(FILEDLG_IDC_FILENAME));
    SendMessage(Item(FILEDLG_IDC_FILENAME), EM_SETSEL, 0, MAKELPARAM(0, -1));
    TestTypeText("pics");
    TestKeyPress(VK_RETURN);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_ + "/pics");
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "*.BMP");
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"inner.bmp"});
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

// Both lists of the dialog are a whole number of rows high.
TEST_F(FileDialogTest, ListsShowWholeRows) {
  Step([] {
    for (int id : {FILEDLG_IDC_FILES, FILEDLG_IDC_DIRS}) {
      SCOPED_TRACE(id);
      HWND list = Item(id);
      RECT rc;
      GetClientRect(list, &rc);
      RECT item;
      ASSERT_NE(SendMessage(list, LB_GETITEMRECT, 0, (LPARAM)&item), LB_ERR);
      int row = item.bottom - item.top;
      ASSERT_GT(row, 0);
      EXPECT_EQ(rc.bottom % row, 0) << rc.bottom << " / " << row;
      EXPECT_GE(rc.bottom / row, 4);
    }
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

TEST_F(FileDialogTest, MouseDoubleClicksEnterFoldersAndChooseFiles) {
  Step([] { ClickItem(FILEDLG_IDC_DIRS, "pics", true); });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_ + "/pics");
    // Up again through the open folder of the test folder.
    ClickItem(FILEDLG_IDC_DIRS, dir_.substr(dir_.rfind('/') + 1), true);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_);
    // A single click puts the name into the name box ...
    ClickItem(FILEDLG_IDC_FILES, "img10.bmp", false);
  });
  Step([] {
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "img10.bmp");
    // ... and a double click chooses it.
    ClickItem(FILEDLG_IDC_FILES, "img9.bmp", true);
  });
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/img9.bmp");
}

// Names outside any one code page are listed, walked into and chosen:
// the folder is made through the wide calls std::filesystem makes on
// Windows, so the dialog has to read it the same way.
TEST_F(FileDialogTest, NamesOutsideTheCodePageAreListedWalkedAndChosen) {
  namespace fs      = std::filesystem;
  std::string uni   = dir_ + "/uni";
  std::string sub   = u8"\u00dcn\u00efcode";
  std::string photo = u8"\u5199\u771f.bmp";
  std::error_code ec;
  ASSERT_TRUE(fs::create_directories(fs::u8path(uni + "/" + sub), ec));
  for (const std::string &name : {std::string(u8"\u03b1\u03b2.bmp"), photo})
    std::ofstream(fs::u8path(uni + "/" + name)) << "x";
  ASSERT_EQ(chdir(uni.c_str()), 0);
  Step([&] {
    std::vector<std::string> files = ListItems(Item(FILEDLG_IDC_FILES));
    std::sort(files.begin(), files.end());
    std::vector<std::string> both = {u8"\u03b1\u03b2.bmp", photo};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(files, both);
    std::vector<std::string> dirs = ListItems(Item(FILEDLG_IDC_DIRS));
    ASSERT_FALSE(dirs.empty());
    EXPECT_EQ(dirs.back(), sub);
    ClickItem(FILEDLG_IDC_DIRS, sub, true);
  });
  Step([&] {
    std::string shown = ItemText(FILEDLG_IDC_PATH);
    EXPECT_NE(shown.find(sub), std::string::npos) << shown;
    std::vector<std::string> dirs = ListItems(Item(FILEDLG_IDC_DIRS));
    HWND tree                     = Item(FILEDLG_IDC_DIRS);
    int cur                       = (int)SendMessage(tree, LB_GETCURSEL, 0, 0);
    ASSERT_GE(cur, 0);
    EXPECT_EQ(dirs[(size_t)cur], sub);
    ClickItem(FILEDLG_IDC_DIRS, "uni", true); // and up again
  });
  Step([&] { ClickItem(FILEDLG_IDC_FILES, photo, true); });
  ASSERT_TRUE(Run(false, (int16_t)sizeof buf_));
  std::string want = uni + "/" + photo;
#ifdef _WIN32
  std::replace(want.begin(), want.end(), '/', '\\');
#endif
  EXPECT_EQ(std::string(buf_), want);
}

TEST_F(FileDialogTest, ListedNameWithAStarIsAFileNotAPattern) {
  Touch(dir_ + "/odd*name.bmp");
  Step([] { ClickItem(FILEDLG_IDC_FILES, "odd*name.bmp", true); });
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/odd*name.bmp");
}

TEST_F(FileDialogTest, OkWithoutANameOpensTheFolderChosenInTheTree) {
  Step([] {
    ClickItem(FILEDLG_IDC_DIRS, "pics", false); // one click only selects
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_);
    POINT pt = CentreOf(Item(IDOK));
    TestClick(pt.x, pt.y);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_ + "/pics");
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

TEST_F(FileDialogTest, KeyboardWalksTheFolderTree) {
  Step([] {
    TestKeyPress(VK_TAB);
    TestKeyPress(VK_TAB);
  });
  Step([] {
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_DIRS));
    TestKeyPress(VK_END); // "pics", the last sub-folder
    TestKeyPress(VK_RETURN);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_ + "/pics");
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_DIRS));
    TestKeyPress(VK_UP); // the test folder, open above "pics"
    TestKeyPress(VK_RETURN);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_);
    // Shift+Tab back through the file list to the name box; Down in the
    // file list puts the first file into it.
    TestKeyPressWith(VK_TAB, TRUE, FALSE, FALSE);
    TestKeyPress(VK_DOWN);
  });
  Step([] {
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILES));
    EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "a.bmp");
    TestKeyPress(VK_RETURN);
  });
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(std::string(buf_), dir_ + "/a.bmp");
}

TEST_F(FileDialogTest, AltLettersReachEachPart) {
  struct {
    int key;
    int id;
  } cases[] = {{'D', FILEDLG_IDC_DIRS},
               {'T', FILEDLG_IDC_TYPES},
               {'P', FILEDLG_IDC_PLACES},
               {'N', FILEDLG_IDC_FILENAME}};
  Step([] { TestTypeText("abc"); });
  for (auto c : cases) {
    Step([c] { TestKeyPressWith(c.key, FALSE, FALSE, TRUE); });
    Step([c] { EXPECT_EQ(GetFocus(), Item(c.id)) << (char)c.key; });
  }
  Step([] {
    // Coming back to the name box selects its text, so typing replaces it.
    LRESULT sel = SendMessage(Item(FILEDLG_IDC_FILENAME), EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 3);
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

TEST_F(FileDialogTest, WheelScrollsTheListUnderTheMouse) {
  for (int i = 0; i < 40; ++i)
    Touch(dir_ + "/f" + std::to_string(i) + ".bmp");
  Step([] {
    HWND files = Item(FILEDLG_IDC_FILES);
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILENAME));
    EXPECT_EQ(SendMessage(files, LB_GETTOPINDEX, 0, 0), 0);
    POINT pt = CentreOf(files);
    TestMouseWheel(pt.x, pt.y, -WHEEL_DELTA);
  });
  Step([] {
    EXPECT_EQ(SendMessage(Item(FILEDLG_IDC_FILES), LB_GETTOPINDEX, 0, 0), 3);
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

TEST_F(FileDialogTest, FolderThatCannotBeOpenedGivesAMessage) {
  mkdir((dir_ + "/gone").c_str(), 0755);
  Step([this] {
    // It vanishes after the list was made.
    ASSERT_EQ(rmdir((dir_ + "/gone").c_str()), 0);
    ClickItem(FILEDLG_IDC_DIRS, "gone", true);
  });
  Step([] {
    HWND box = GetActiveWindow();
    EXPECT_NE(AllText(box).find("cannot be opened"), std::string::npos)
        << AllText(box);
    TestKeyPress(VK_RETURN);
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_);
    EXPECT_GE(FindItem(Item(FILEDLG_IDC_DIRS), "pics"), 0);
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

// The fields the application leaves NULL, given by another caller.
TEST_F(FileDialogTest, TitleInitialDirDefaultExtensionFileTitleNoChangeDir) {
  OPENFILENAME ofn{};
  char file[256]      = "";
  char title[8]       = "";
  ofn.lStructSize     = sizeof ofn;
  ofn.hwndOwner       = parent_;
  ofn.lpstrFilter     = g_szFilter;
  ofn.lpstrFile       = file;
  ofn.nMaxFile        = sizeof file;
  ofn.lpstrFileTitle  = title;
  ofn.nMaxFileTitle   = sizeof title;
  std::string initial = dir_ + "/pics";
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle      = "Export";
  ofn.lpstrDefExt     = "bmp";
  ofn.Flags           = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  Step([] {
    EXPECT_EQ(WindowText(Dlg()), "Export");
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)),
              std::vector<std::string>{"inner.bmp"});
  });
  TypeAndEnter("picture");
  script_.Install();
  BOOL r = GetSaveFileName(&ofn);
  script_.Remove();
  EXPECT_TRUE(script_.Finished());
  ASSERT_TRUE(r);
  EXPECT_EQ(std::string(file), dir_ + "/pics/picture.bmp");
  EXPECT_STREQ(title, "picture"); // cut to its buffer
  EXPECT_EQ(ofn.nFileExtension, strlen(file) - 3);
  EXPECT_EQ(Cwd(), dir_); // OFN_NOCHANGEDIR puts the start folder back
}

// The boxes the dialog asks with, recorded on their way to the real one.
struct AskedBox {
  std::string text, caption;
  UINT type;
};
std::vector<AskedBox> g_asked;
int (*g_realMessageBox)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
int RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  g_asked.push_back({text, caption, type});
  return g_realMessageBox(owner, text, caption, type);
}

// Windows 3.1's question: the whole path, the exclamation icon, Yes and
// No with No the default. Enter therefore keeps the file and the dialog.
TEST_F(FileDialogTest, OverwritePromptAsksAndNoKeepsTheDialogOpen) {
  g_bFirstOpen     = FALSE;
  g_realMessageBox = win16::hooks::messageBox;
  ASSERT_NE(g_realMessageBox, nullptr);
  win16::hooks::messageBox = RecordMessageBox;
  g_asked.clear();
  std::string path = dir_ + "/a.bmp";
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\'); // the system's slashes
#endif
  TypeAndEnter("a.bmp");
  Step([&] {
    HWND box = GetActiveWindow();
    EXPECT_NE(AllText(box).find(path), std::string::npos) << AllText(box);
    TestKeyPress(VK_RETURN);
  });
  Step([&] {
    EXPECT_NE(Item(FILEDLG_IDC_FILENAME), 0) << "the dialog is still open";
    EXPECT_EQ(GetFocus(), Item(FILEDLG_IDC_FILENAME));
  });
  TypeAndEnter("a.bmp");
  Step([] { TestKeyPress('N'); });
  TypeAndEnter("a.bmp");
  Step([] { TestKeyPress('Y'); });
  script_.Install();
  PrepareFileDialog(parent_, buf_, 80, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  BOOL r = GetSaveFileName(&g_ofn);
  script_.Remove();
  EXPECT_TRUE(script_.Finished());
  EXPECT_TRUE(r);
  EXPECT_EQ(std::string(buf_), path);
  ASSERT_EQ(g_asked.size(), 3u);
  for (const AskedBox &b : g_asked) {
    EXPECT_EQ(b.text,
              path + "\nThis file already exists.\n\nReplace existing file?");
    EXPECT_EQ(b.caption, "Save As");
    EXPECT_EQ(b.type, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
  }

  // A new name, or a dialog without the flag, asks nothing.
  g_asked.clear();
  for (DWORD flags : {DWORD(OFN_OVERWRITEPROMPT), DWORD(0)}) {
    TypeAndEnter(flags ? "new.bmp" : "a.bmp");
    script_.Install();
    PrepareFileDialog(parent_, buf_, 80, OFN_HIDEREADONLY | flags);
    EXPECT_TRUE(GetSaveFileName(&g_ofn));
    script_.Remove();
    EXPECT_TRUE(script_.Finished());
    script_ = Script();
  }
  EXPECT_TRUE(g_asked.empty());
  win16::hooks::messageBox = g_realMessageBox;
}

TEST_F(FileDialogTest, DeletedCurrentFolderStartsAtHome) {
  mkdir((dir_ + "/doomed").c_str(), 0755);
  ASSERT_EQ(chdir((dir_ + "/doomed").c_str()), 0);
  ASSERT_EQ(rmdir((dir_ + "/doomed").c_str()), 0);
  Step([] {
    const std::vector<std::string> files = {"a.bmp", "B.BMP", "img9.bmp",
                                            "img10.bmp"};
    EXPECT_EQ(ListItems(Item(FILEDLG_IDC_FILES)), files);
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

TEST_F(FileDialogTest, PlacesWalkToHomeAndRoot) {
  ASSERT_EQ(chdir((dir_ + "/pics").c_str()), 0);
  Step([] {
    HWND places = Item(FILEDLG_IDC_PLACES);
    ASSERT_EQ(SendMessage(places, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(places, CB_GETCURSEL, 0, 0), 0); // home holds us
    SetFocus(places);
    TestKeyPress(VK_DOWN); // "/"
  });
  Step([] {
    EXPECT_EQ(Cwd(), "/");
    TestKeyPress(VK_UP); // home
  });
  Step([this] {
    EXPECT_EQ(Cwd(), dir_);
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}

// Not on Windows: the password file.
#ifndef _WIN32
// Without $HOME, Places offers the home that the password file names,
// as every other part of the program finds it, and with no entry there
// (as in a page) only the root.
TEST_F(FileDialogTest, PlacesFindTheHomeWithoutHOME) {
  unsetenv("HOME");
  struct passwd *pw = getpwuid(getuid());
  std::string home  = pw && pw->pw_dir[0] == '/' ? pw->pw_dir : "/";
  Step([&home] {
    HWND places = Item(FILEDLG_IDC_PLACES);
    if (home == "/") {
      EXPECT_EQ(SendMessage(places, CB_GETCOUNT, 0, 0), 1);
    } else {
      ASSERT_EQ(SendMessage(places, CB_GETCOUNT, 0, 0), 2);
      char text[WIN16_MAX_PATH] = "";
      SendMessage(places, CB_GETLBTEXT, 0, (LPARAM)text);
      EXPECT_EQ(std::string(text), home);
    }
    TestKeyPress(VK_ESCAPE);
  });
  EXPECT_FALSE(Run(false));
}
#endif // _WIN32

// The arrow of a combo box of the dialog, and a row of its open list
// (which lies just below the box).
POINT ComboArrow(HWND combo) {
  RECT rc;
  GetWindowRect(combo, &rc);
  return {int16_t(rc.right - 8), int16_t((rc.top + rc.bottom) / 2)};
}

POINT DroppedRow(HWND combo, int row) {
  RECT rc;
  GetWindowRect(combo, &rc);
  int h = rc.bottom - rc.top - 6; // the box is a row and 6 pixels high
  return {int16_t(rc.left + 10), int16_t(rc.bottom + 1 + h * row + h / 2)};
}

// Ways of opening and closing a drop-down list of the dialog.
enum class Way {
  F4ThenEsc,
  F4Twice,
  AltDownDownThenEsc,
  ArrowTwice,
  ArrowThenClickElsewhere,
  F4UpThenEnter,
  ArrowThenClickRow0,
  ArrowThenClickRow1,
  AltDownDownThenEnter,
  DownWhileClosed,
};

void Drive(int id, Way way) {
  HWND combo = GetDlgItem(GetActiveWindow(), id);
  POINT a    = ComboArrow(combo);
  switch (way) {
  case Way::F4ThenEsc:
    SetFocus(combo);
    TestKeyPress(VK_F4);
    TestKeyPress(VK_ESCAPE);
    break;
  case Way::F4Twice:
    SetFocus(combo);
    TestKeyPress(VK_F4);
    TestKeyPress(VK_F4);
    break;
  case Way::AltDownDownThenEsc:
    SetFocus(combo);
    TestKeyPressWith(VK_DOWN, FALSE, FALSE, TRUE);
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_UP);
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_ESCAPE);
    break;
  case Way::ArrowTwice:
    TestClick(a.x, a.y);
    TestClick(a.x, a.y);
    break;
  case Way::ArrowThenClickElsewhere: {
    TestClick(a.x, a.y);
    RECT rc;
    GetWindowRect(GetDlgItem(GetActiveWindow(), FILEDLG_IDC_PATH), &rc);
    TestClick(rc.left + 2, rc.top + 2);
    break;
  }
  case Way::F4UpThenEnter:
    SetFocus(combo);
    TestKeyPress(VK_F4);
    TestKeyPress(VK_UP);
    TestKeyPress(VK_RETURN);
    break;
  case Way::ArrowThenClickRow0:
  case Way::ArrowThenClickRow1: {
    TestClick(a.x, a.y);
    POINT r = DroppedRow(combo, way == Way::ArrowThenClickRow0 ? 0 : 1);
    TestClick(r.x, r.y);
    break;
  }
  case Way::AltDownDownThenEnter:
    SetFocus(combo);
    TestKeyPressWith(VK_DOWN, FALSE, FALSE, TRUE);
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_RETURN);
    break;
  case Way::DownWhileClosed:
    SetFocus(combo);
    TestKeyPress(VK_DOWN);
    break;
  }
}

// "Places:" closed without a choice leaves the folder as it was, also
// when the place that holds it is the root; a choice walks there.
TEST_F(FileDialogTest, PlacesClosedWithoutAChoiceKeepTheFolder) {
  // Home is the sub-folder: the current folder lies only in "/".
  setenv("HOME", (dir_ + "/pics").c_str(), 1);
  struct {
    const char *what;
    Way way;
    const char *where; // "" the folder it began in, "home", "/"
  } cases[] = {
      {"F4, Esc", Way::F4ThenEsc, ""},
      {"F4, F4", Way::F4Twice, ""},
      {"Alt+Down, moves, Esc", Way::AltDownDownThenEsc, ""},
      {"arrow clicked twice", Way::ArrowTwice, ""},
      {"arrow, then a click elsewhere", Way::ArrowThenClickElsewhere, ""},
      {"F4, Up, Enter", Way::F4UpThenEnter, "home"},
      {"arrow, click on home", Way::ArrowThenClickRow0, "home"},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    Step([&] {
      EXPECT_EQ(SendMessage(Item(FILEDLG_IDC_PLACES), CB_GETCURSEL, 0, 0), 1)
          << c.what;
      Drive(FILEDLG_IDC_PLACES, c.way);
    });
    Step([&] {
      HWND places = Item(FILEDLG_IDC_PLACES);
      EXPECT_FALSE(SendMessage(places, CB_GETDROPPEDSTATE, 0, 0)) << c.what;
      std::string want = *c.where ? dir_ + "/pics" : dir_;
      EXPECT_EQ(Cwd(), want) << c.what;
      std::vector<std::string> dirs = ListItems(Item(FILEDLG_IDC_DIRS));
      ASSERT_FALSE(dirs.empty()) << c.what;
      if (!*c.where) {
        EXPECT_EQ(dirs.back(), "pics") << c.what;
        EXPECT_EQ(SendMessage(places, CB_GETCURSEL, 0, 0), 1) << c.what;
      } else {
        EXPECT_EQ(SendMessage(places, CB_GETCURSEL, 0, 0), 0) << c.what;
      }
      TestKeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(Run(false)) << c.what;
  }
}

// Every way of choosing a type shows its pattern in the name box and
// lists by it; a list closed without a choice changes neither.
TEST_F(FileDialogTest, EveryWayOfChoosingATypeShowsItsPattern) {
  struct {
    const char *what;
    Way way;
    bool allFiles; // false: still "BMP Files", the name box empty
  } cases[] = {
      {"Down while closed", Way::DownWhileClosed, true},
      {"Alt+Down, Down, Enter", Way::AltDownDownThenEnter, true},
      {"arrow, click on All Files", Way::ArrowThenClickRow1, true},
      {"Alt+Down, moves, Esc", Way::AltDownDownThenEsc, false},
      {"arrow, then a click elsewhere", Way::ArrowThenClickElsewhere, false},
  };
  for (const auto &c : cases) {
    g_ofn.nFilterIndex = 1;
    Step([&] {
      EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), "") << c.what;
      Drive(FILEDLG_IDC_TYPES, c.way);
    });
    Step([&] {
      std::vector<std::string> files = ListItems(Item(FILEDLG_IDC_FILES));
      bool txt =
          std::find(files.begin(), files.end(), "notes.txt") != files.end();
      EXPECT_EQ(txt, c.allFiles) << c.what;
      EXPECT_EQ(ItemText(FILEDLG_IDC_FILENAME), c.allFiles ? "*.*" : "")
          << c.what;
      EXPECT_EQ(ItemText(FILEDLG_IDC_TYPES),
                c.allFiles ? "All Files (*.*)" : "BMP Files (*.BMP)")
          << c.what;
      TestKeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(Run(false)) << c.what;
  }
}

} // namespace
