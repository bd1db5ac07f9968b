// filedlg.cpp - COMMDLG's GetOpenFileName and GetSaveFileName.
//
// Not done: hook procedures and custom templates (OFN_ENABLEHOOK,
// OFN_ENABLETEMPLATE are ignored), lpstrCustomFilter, multiple
// selection, the read-only check box (as if OFN_HIDEREADONLY were always
// given) and the Help button.
//
// The dialog has the Windows 3.1 layout: the name box over the matching
// files, the folder tree beside it, the file types below, OK and Cancel
// at the right. On Linux there are no drive letters; the "Places:" list
// in the drives' place offers the home folder and the root. On Windows it
// is 3.1's "Drives:" list, paths take either slash and are shown and
// handed on with backslashes, always with their drive (or share), since
// under Wine a path beginning with '/' is a Unix one. The name box starts
// with what the caller put into lpstrFile (usually nothing). Folders the
// user walks into become the current directory at once, as they did on
// Windows 3.1; with OFN_NOCHANGEDIR the first one is put back at the end.
#include "controls/folders.h"
#include "dialog/dialog.h"
#include "commdlg/filedlg.h"
#include "kernel/folders.h"
#include "user/wndstate.h"
#include "win16.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>
#ifdef _WIN32
#include "winsys.h"
#endif

using namespace win16::filedlg;

namespace {

DWORD g_dwExtendedError = 0;

// Posted by a dialog that starts in a folder it cannot list.
#define WM_FILEDLG_UNREADABLE (WM_USER + 0x0F10)

struct FileDialog {
  OPENFILENAME *ofn = nullptr;
  bool save         = false;
  std::string title;
  std::vector<FilterEntry> filters;
  std::string pattern; // what the file list shows
  // The pattern came from the File Name box, not from the type list: a
  // change of folder shows it there again, as Windows 3.1 does, so that
  // the list never follows a pattern that neither of them shows.
  bool typedPattern = false;
  std::string cwd;
  std::string home;
  std::vector<std::string> dirPaths;   // per item of the folder tree
  std::vector<std::string> placePaths; // per item of "Places:"
  DWORD *error = nullptr; // the caller's: set when the dialog ends in a failure
  int listError = 0;      // errno of the last folder that could not be listed
};

// ---------------------------------------------------------- file system

using win16::kernel::IsFolder;
using win16::kernel::PathExists;
using win16::kernel::SetCurrentFolder;

std::string CurrentDir() {
  std::string cwd = win16::kernel::CurrentFolder();
#ifdef _WIN32
  if (!cwd.empty())
    return ResolvePath(cwd, "C:/", "");
#endif
  return cwd;
}

// How a path is shown and handed on: with the system's slashes.
std::string Shown(std::string path) {
#ifdef _WIN32
  for (char &c : path)
    if (c == '/')
      c = '\\';
#endif
  return path;
}

// KERNEL's home, its "." and ".." parts taken out, so that Places can
// tell the current folder lies in it.
std::string HomeDir() {
#ifdef _WIN32
  return RootOf(CurrentDir()); // 3.1's dialog knows drives, not homes
#else
  std::vector<char> buf(WIN16_MAX_PATH);
  if (GetUserHomeFolder(buf.data(), (int)buf.size()) <= 0)
    return "/";
  return ResolvePath(buf.data(), "/", "/");
#endif
}

struct Listing {
  std::vector<std::string> files, dirs;
  bool ok = false;
  int err = 0;
};

// Names in a folder: hidden (dot) names are left out; a link counts as
// what it points to.
Listing ReadFolder(const std::string &path, const std::string &pattern) {
  Listing l;
  std::vector<win16::kernel::FolderEntry> entries;
  l.err = win16::kernel::ListFolder(path, &entries);
  if (l.err)
    return l;
  l.ok = true;
  for (const win16::kernel::FolderEntry &e : entries) {
    if (e.name.empty() || e.name[0] == '.')
      continue;
    if (e.folder)
      l.dirs.push_back(e.name);
    else if (MatchesPattern(pattern, e.name))
      l.files.push_back(e.name);
  }
  std::sort(l.files.begin(), l.files.end(), NaturalLess);
  std::sort(l.dirs.begin(), l.dirs.end(), NaturalLess);
  return l;
}

// ---------------------------------------------------------- the dialog

std::string GetItemText(HWND hDlg, int id) {
  HWND h  = GetDlgItem(hDlg, id);
  int len = h ? GetWindowTextLength(h) : 0;
  if (len <= 0)
    return {};
  std::string s((size_t)len + 1, '\0');
  int got = GetWindowText(h, &s[0], len + 1);
  s.resize(got > 0 ? (size_t)got : 0);
  return s;
}

void Complain(HWND hDlg, const FileDialog &fd, const std::string &text) {
  MessageBox(hDlg, text.c_str(), fd.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The path as text that fits the static control: leading folders give
// way to "..." as on Windows 3.1.
void ShowPath(HWND hDlg, const std::string &path) {
  HWND h = GetDlgItem(hDlg, FILEDLG_IDC_PATH);
  if (!h)
    return;
  RECT rc;
  GetClientRect(h, &rc);
  std::string shown = path;
  HDC hdc           = GetDC(h);
  if (hdc) {
    HFONT font       = (HFONT)SendMessage(h, WM_GETFONT, 0, 0);
    HGDIOBJ old      = font ? SelectObject(hdc, font) : 0;
    std::string rest = path;
    while (LOWORD(GetTextExtent(hdc, shown.c_str(), (int)shown.size())) >
           rc.right) {
      size_t slash = rest.find('/', 1);
      if (slash == std::string::npos)
        break;
      rest  = rest.substr(slash);
      shown = "..." + rest;
    }
    if (old)
      SelectObject(hdc, old);
    ReleaseDC(h, hdc);
  }
  SetWindowText(h, Shown(shown).c_str());
}

// Whether a combo box's notification is a choice: made in its open list
// (Enter, a click on an entry), or a change of selection while it is
// closed. Moves in the open list and a list closed without a choice are
// none.
bool Chosen(HWND combo, WORD code) {
  return code == CBN_SELENDOK ||
         (code == CBN_SELCHANGE &&
          !SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
}

void FillPlaces(HWND hDlg, FileDialog &fd) {
  HWND h = GetDlgItem(hDlg, FILEDLG_IDC_PLACES);
  if (!h)
    return;
  // The place the current folder lies in, the longest that holds it.
  int best       = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < fd.placePaths.size(); ++i) {
    const std::string &p = fd.placePaths[i];
    bool inside =
        (p == RootOf(p) && RootOf(fd.cwd) == p) || fd.cwd == p ||
        (fd.cwd.size() > p.size() && fd.cwd.compare(0, p.size(), p) == 0 &&
         fd.cwd[p.size()] == '/');
    if (inside && (best < 0 || p.size() > bestLen)) {
      best    = (int)i;
      bestLen = p.size();
    }
  }
  SendMessage(h, CB_SETCURSEL, (WPARAM)best, 0);
}

void FillFiles(HWND hDlg, const Listing &l) {
  HWND files = GetDlgItem(hDlg, FILEDLG_IDC_FILES);
  if (!files)
    return;
  SendMessage(files, WM_SETREDRAW, FALSE, 0);
  SendMessage(files, LB_RESETCONTENT, 0, 0);
  for (const std::string &f : l.files)
    SendMessage(files, LB_ADDSTRING, 0, (LPARAM)f.c_str());
  SendMessage(files, WM_SETREDRAW, TRUE, 0);
}

void FillDirs(HWND hDlg, FileDialog &fd, const Listing &l) {
  HWND dirs = GetDlgItem(hDlg, FILEDLG_IDC_DIRS);
  if (!dirs)
    return;
  SendMessage(dirs, WM_SETREDRAW, FALSE, 0);
  SendMessage(dirs, LB_RESETCONTENT, 0, 0);
  fd.dirPaths.clear();
  // The folders of the path, open, from the root down ...
  std::vector<std::string> parts;
  std::string root = RootOf(fd.cwd), walk = root;
  size_t start = root.size();
  while (start < fd.cwd.size()) {
    size_t end = fd.cwd.find('/', start);
    if (end == std::string::npos)
      end = fd.cwd.size();
    parts.push_back(fd.cwd.substr(start, end - start));
    start = end + 1;
  }
  int depth = 0;
#ifdef _WIN32
  // 3.1 named the top of the tree by its drive: "c:\\".
  std::string top = Shown(root);
  if (top.size() == 3)
    top[0] = (char)tolower((unsigned char)top[0]);
  SendMessage(dirs, LB_ADDSTRING, 0, (LPARAM)top.c_str());
#else
  SendMessage(dirs, LB_ADDSTRING, 0, (LPARAM) "/");
#endif
  SendMessage(dirs, LB_SETITEMDATA, 0, (LPARAM)(FOLDER_OPEN | 0));
  fd.dirPaths.push_back(root);
  for (const std::string &p : parts) {
    ++depth;
    walk  = JoinPath(walk, p);
    int i = (int)SendMessage(dirs, LB_ADDSTRING, 0, (LPARAM)p.c_str());
    SendMessage(dirs, LB_SETITEMDATA, (WPARAM)i, (LPARAM)(FOLDER_OPEN | depth));
    fd.dirPaths.push_back(walk);
  }
  int current = (int)fd.dirPaths.size() - 1;
  // ... and the folders inside the current one, closed.
  for (const std::string &d : l.dirs) {
    int i = (int)SendMessage(dirs, LB_ADDSTRING, 0, (LPARAM)d.c_str());
    SendMessage(dirs, LB_SETITEMDATA, (WPARAM)i, (LPARAM)(depth + 1));
    fd.dirPaths.push_back(JoinPath(fd.cwd, d));
  }
  SendMessage(dirs, WM_SETREDRAW, TRUE, 0);
  SendMessage(dirs, LB_SETCURSEL, (WPARAM)current, 0);
  SendMessage(dirs, LB_SETTOPINDEX, (WPARAM)std::max(0, current - 2), 0);
}

// Lists the current folder again (after a change of folder or pattern).
bool Refresh(HWND hDlg, FileDialog &fd) {
  Listing l    = ReadFolder(fd.cwd, fd.pattern);
  fd.listError = l.ok ? 0 : l.err;
  FillFiles(hDlg, l);
  FillDirs(hDlg, fd, l);
  ShowPath(hDlg, fd.cwd);
  FillPlaces(hDlg, fd);
  return l.ok;
}

// Walks into a folder; an unreadable one is refused with a message.
bool ChangeFolder(HWND hDlg, FileDialog &fd, const std::string &path) {
  int err = win16::kernel::CanListFolder(path);
  if (!err)
    err = SetCurrentFolder(path);
  if (err) {
    Complain(hDlg, fd,
             path + "\nThis folder cannot be opened.\n" + strerror(err));
    return false;
  }
  fd.cwd = path;
  Refresh(hDlg, fd);
  if (fd.typedPattern)
    SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, fd.pattern.c_str());
  return true;
}

void SelectAllName(HWND hDlg) {
  SendDlgItemMessage(hDlg, FILEDLG_IDC_FILENAME, EM_SETSEL, 0,
                     MAKELPARAM(0, -1));
}

void FocusName(HWND hDlg) {
  SetFocus(GetDlgItem(hDlg, FILEDLG_IDC_FILENAME));
  SelectAllName(hDlg);
}

// Writes the answer into the caller's structure; false when it does not
// fit (FNERR_BUFFERTOOSMALL).
bool WriteResult(FileDialog &fd, const std::string &path) {
  OPENFILENAME *ofn = fd.ofn;
  if (path.size() + 1 > ofn->nMaxFile) {
    *fd.error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  memcpy(ofn->lpstrFile, Shown(path).c_str(), path.size() + 1);
  size_t nameAt    = path.rfind('/') + 1;
  size_t dot       = path.rfind('.');
  ofn->nFileOffset = (UINT)nameAt;
  ofn->nFileExtension =
      (UINT)(dot != std::string::npos && dot > nameAt ? dot + 1 : path.size());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string name = path.substr(nameAt);
    size_t n         = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    memcpy(ofn->lpstrFileTitle, name.c_str(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return true;
}

// A name the dialog cannot take: the message says why, then the name
// box has the focus again.
void RefuseName(HWND hDlg, const FileDialog &fd, const std::string &text) {
  Complain(hDlg, fd, text);
  FocusName(hDlg);
}

std::string PathNotFound(const std::string &typed) {
  return typed + "\nPath not found.\nPlease verify the correct path was given.";
}

// Walks into the folder chosen in the tree, when that is not the current
// one: true when there was such a folder.
bool OpenChosenFolder(HWND hDlg, FileDialog &fd, HWND dirs) {
  int i = dirs ? (int)SendMessage(dirs, LB_GETCURSEL, 0, 0) : -1;
  if (i < 0 || i >= (int)fd.dirPaths.size() || fd.dirPaths[i] == fd.cwd)
    return false;
  ChangeFolder(hDlg, fd, fd.dirPaths[i]);
  return true;
}

// The name box's text without the blanks around it.
std::string TypedName(HWND hDlg) {
  std::string typed = GetItemText(hDlg, FILEDLG_IDC_FILENAME);
  size_t a          = typed.find_first_not_of(' ');
  typed             = a == std::string::npos ? "" : typed.substr(a);
  while (!typed.empty() && typed.back() == ' ')
    typed.pop_back();
  return typed;
}

// A pattern filters the list, in the folder it names.
void ApplyPattern(HWND hDlg, FileDialog &fd, const std::string &typed,
                  const std::string &full) {
  std::string dir = DirName(full);
  if (!IsFolder(dir)) {
    RefuseName(hDlg, fd, PathNotFound(typed));
    return;
  }
  fd.pattern      = BaseName(full);
  fd.typedPattern = true;
  if (dir != fd.cwd) {
    if (!ChangeFolder(hDlg, fd, dir))
      return;
  } else {
    Refresh(hDlg, fd);
  }
  SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, fd.pattern.c_str());
  FocusName(hDlg);
}

// Whether the file the name box names, in the folder dir, may be
// answered, as the flags ask; a refusal has told the user why. The default
// extension is added to a name without one.
bool FileAcceptable(HWND hDlg, const FileDialog &fd, const std::string &typed,
                    const std::string &dir, std::string &full) {
  const OPENFILENAME *ofn = fd.ofn;
  if (!IsFolder(dir)) {
    // Without OFN_PATHMUSTEXIST there is still nowhere to put the file.
    RefuseName(hDlg, fd, PathNotFound(typed));
    return false;
  }
  bool exists = PathExists(full);
  if (!fd.save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
    RefuseName(hDlg, fd,
               typed + "\nFile not found.\nPlease verify the correct "
                       "filename was given.");
    return false;
  }
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt &&
      BaseName(full).find('.') == std::string::npos) {
    full += ".";
    full += ofn->lpstrDefExt;
    exists = PathExists(full);
  }
  if (fd.save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
    // As Windows 3.1 asks: the whole path, then the question, with No as
    // the default, so that one Enter too many replaces nothing.
    std::string q =
        Shown(full) + "\nThis file already exists.\n\nReplace existing file?";
    if (MessageBox(hDlg, q.c_str(), fd.title.c_str(),
                   MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      FocusName(hDlg);
      return false;
    }
  }
  // Windows creates and deletes a test file; asking the system whether
  // the folder takes new files tells the same without touching it.
  if (fd.save && !exists && !(ofn->Flags & OFN_NOTESTFILECREATE) &&
      !IsFolderWritable(dir.c_str())) {
    RefuseName(hDlg, fd,
               BaseName(full) + "\nCannot create the file.\nMake sure the "
                                "path and filename are correct.");
    return false;
  }
  return true;
}

// Ends the dialog with the chosen file, in the folder dir, as its answer.
void AcceptFile(HWND hDlg, FileDialog &fd, const std::string &dir,
                const std::string &full) {
  // The folder of the chosen file becomes the current one, as if the
  // user had walked there.
  if (dir != fd.cwd && SetCurrentFolder(dir) == 0)
    fd.cwd = dir;

  HWND types = GetDlgItem(hDlg, FILEDLG_IDC_TYPES);
  int type   = types ? (int)SendMessage(types, CB_GETCURSEL, 0, 0) : -1;
  if (!WriteResult(fd, full)) {
    EndDialog(hDlg, IDABORT);
    return;
  }
  if (!fd.filters.empty() && type >= 0)
    fd.ofn->nFilterIndex = (DWORD)type + 1;
  EndDialog(hDlg, IDOK);
}

// OK, Enter or a double click on a file: decides what the name box asks
// for (a file, a folder to walk into, a pattern) and acts on it.
void Confirm(HWND hDlg, FileDialog &fd, bool fromFileList) {
  HWND focus = GetFocus();
  // Enter in the file list chooses the name the list put into the box;
  // in the folder tree it walks into the folder chosen there.
  if (focus && focus == GetDlgItem(hDlg, FILEDLG_IDC_FILES) &&
      SendMessage(focus, LB_GETCURSEL, 0, 0) >= 0)
    fromFileList = true;
  if (!fromFileList && focus == GetDlgItem(hDlg, FILEDLG_IDC_DIRS)) {
    OpenChosenFolder(hDlg, fd, focus);
    return;
  }
  std::string typed = TypedName(hDlg);
  if (typed.empty()) {
    // OK with no name opens the folder chosen in the tree, if any.
    if (OpenChosenFolder(hDlg, fd, GetDlgItem(hDlg, FILEDLG_IDC_DIRS)))
      return;
    MessageBeep(0);
    FocusName(hDlg);
    return;
  }
  // A name from the file list is taken as it is, even with a '*' in it.
  std::string full = fromFileList ? JoinPath(fd.cwd, typed)
                                  : ResolvePath(typed, fd.cwd, fd.home);
  bool endsInSlash = typed.back() == '/' || Shown("/")[0] == typed.back();
  if (!fromFileList && HasWildcards(BaseName(full)) && !endsInSlash) {
    ApplyPattern(hDlg, fd, typed, full);
    return;
  }
  // A folder: walk into it. The name box then shows the pattern the list
  // follows again, the type's or a typed one, as Windows 3.1 did.
  if (IsFolder(full)) {
    if (ChangeFolder(hDlg, fd, full))
      SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, fd.pattern.c_str());
    FocusName(hDlg);
    return;
  }
  if (endsInSlash) {
    RefuseName(hDlg, fd, PathNotFound(typed));
    return;
  }
  std::string dir = DirName(full);
  if (FileAcceptable(hDlg, fd, typed, dir, full))
    AcceptFile(hDlg, fd, dir, full);
}

void InitDialog(HWND hDlg, FileDialog &fd) {
  SetWindowText(hDlg, fd.title.c_str());

  // Centred on the screen.
  RECT rc;
  GetWindowRect(hDlg, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  SetWindowPos(hDlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  HWND types = GetDlgItem(hDlg, FILEDLG_IDC_TYPES);
  for (const FilterEntry &f : fd.filters)
    SendMessage(types, CB_ADDSTRING, 0, (LPARAM)f.description.c_str());
  DWORD index = fd.ofn->nFilterIndex;
  if (index < 1 || index > fd.filters.size())
    index = 1;
  if (!fd.filters.empty()) {
    SendMessage(types, CB_SETCURSEL, (WPARAM)(index - 1), 0);
    fd.pattern = fd.filters[index - 1].pattern;
  }
  if (fd.pattern.empty())
    fd.pattern = "*";

  HWND places = GetDlgItem(hDlg, FILEDLG_IDC_PLACES);
  fd.placePaths.clear();
#ifdef _WIN32
  // 3.1's Drives list: "[-a-]" for a floppy drive, else "c: label".
  for (const win16::winsys::Drive &d : win16::winsys::Drives()) {
    std::string item = d.removable ? std::string("[-") + d.letter + "-]"
                                   : std::string(1, d.letter) + ":";
    if (!d.removable && !d.label.empty())
      item += " " + d.label;
    for (char &c : item)
      c = (char)tolower((unsigned char)c);
    SendMessage(places, CB_ADDSTRING, 0, (LPARAM)item.c_str());
    fd.placePaths.push_back(
        std::string(1, (char)toupper((unsigned char)d.letter)) + ":/");
  }
#else
  if (fd.home != "/") {
    SendMessage(places, CB_ADDSTRING, 0, (LPARAM)fd.home.c_str());
    fd.placePaths.push_back(fd.home);
  }
  SendMessage(places, CB_ADDSTRING, 0, (LPARAM) "/");
  fd.placePaths.push_back("/");
#endif

  // The caller's name, bounded by its buffer; a pattern there filters.
  OPENFILENAME *ofn = fd.ofn;
  std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  if (HasWildcards(initial) && initial.find('/') == std::string::npos &&
      initial.find(Shown("/")) == std::string::npos) {
    fd.pattern      = initial;
    fd.typedPattern = true;
  }
  SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, initial.c_str());
  SendDlgItemMessage(hDlg, FILEDLG_IDC_FILENAME, EM_LIMITTEXT,
                     (WPARAM)(WIN16_MAX_PATH - 1), 0);

  if (!Refresh(hDlg, fd))
    PostMessage(hDlg, WM_FILEDLG_UNREADABLE, 0, 0);
  FocusName(hDlg);
}

// ------------------------------------------------ the dialog procedure

// The dialog's own copy of what RunFileDialog prepared.
std::unique_ptr<FileDialog> CreateFileDialog(HWND hDlg,
                                             const CREATESTRUCT *cs) {
  (void)hDlg;
  if (!cs || !cs->lpCreateParams)
    return nullptr;
  return std::make_unique<FileDialog>(*(const FileDialog *)cs->lpCreateParams);
}

// A file chosen in the list goes into the name box; a double click also
// confirms it.
void FilesNotified(HWND hDlg, FileDialog &fd, HWND files, WORD code) {
  int i = (int)SendMessage(files, LB_GETCURSEL, 0, 0);
  if (i < 0 || (code != LBN_SELCHANGE && code != LBN_DBLCLK))
    return;
  int len = (int)SendMessage(files, LB_GETTEXTLEN, (WPARAM)i, 0);
  std::string name((size_t)std::max(len, 0) + 1, '\0');
  SendMessage(files, LB_GETTEXT, (WPARAM)i, (LPARAM)&name[0]);
  name.resize(strlen(name.c_str()));
  SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, name.c_str());
  if (code == LBN_DBLCLK)
    Confirm(hDlg, fd, true);
}

// A type chosen lists its pattern; however it was chosen, the name box
// shows that pattern.
void TypesNotified(HWND hDlg, FileDialog &fd, HWND types, WORD code) {
  if (!Chosen(types, code))
    return;
  int i = (int)SendMessage(types, CB_GETCURSEL, 0, 0);
  if (i < 0 || i >= (int)fd.filters.size())
    return;
  fd.pattern      = fd.filters[i].pattern;
  fd.typedPattern = false;
  if (fd.pattern.empty())
    fd.pattern = "*";
  SetDlgItemText(hDlg, FILEDLG_IDC_FILENAME, fd.pattern.c_str());
  Refresh(hDlg, fd);
}

// A place chosen is walked into; one that cannot be opened puts the
// choice back on the place of the current folder.
void PlacesNotified(HWND hDlg, FileDialog &fd, HWND places, WORD code) {
  if (!Chosen(places, code))
    return;
  int i = (int)SendMessage(places, CB_GETCURSEL, 0, 0);
  if (i >= 0 && i < (int)fd.placePaths.size() && fd.placePaths[i] != fd.cwd &&
      !ChangeFolder(hDlg, fd, fd.placePaths[i]))
    FillPlaces(hDlg, fd);
}

// One handler per control.
BOOL Command(HWND hDlg, FileDialog &fd, WPARAM id, HWND ctl, WORD code) {
  switch (id) {
  case IDOK:
    Confirm(hDlg, fd, false);
    return TRUE;
  case IDCANCEL:
    EndDialog(hDlg, IDCANCEL);
    return TRUE;
  case FILEDLG_IDC_FILES:
    FilesNotified(hDlg, fd, ctl, code);
    return TRUE;
  case FILEDLG_IDC_DIRS:
    if (code == LBN_DBLCLK)
      OpenChosenFolder(hDlg, fd, ctl);
    return TRUE;
  case FILEDLG_IDC_TYPES:
    TypesNotified(hDlg, fd, ctl, code);
    return TRUE;
  case FILEDLG_IDC_PLACES:
    PlacesNotified(hDlg, fd, ctl, code);
    return TRUE;
  default:
    return FALSE;
  }
}

// The wheel reaches the control with the focus; the lists scroll when
// the mouse is over them, wherever the focus is.
BOOL MouseWheel(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  POINT pt{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
  for (int id : {FILEDLG_IDC_FILES, FILEDLG_IDC_DIRS}) {
    HWND list = GetDlgItem(hDlg, id);
    RECT rc;
    if (!list)
      continue;
    GetWindowRect(list, &rc);
    if (PtInRect(&rc, pt)) {
      SendMessage(list, WM_MOUSEWHEEL, wParam, lParam);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL HandleFileDialog(FileDialog &fd, HWND hDlg, UINT msg, WPARAM wParam,
                      LPARAM lParam) {
  switch (msg) {
  case WM_INITDIALOG:
    InitDialog(hDlg, fd);
    return FALSE; // the focus is set
  case WM_COMMAND:
    return Command(hDlg, fd, wParam, (HWND)LOWORD(lParam), HIWORD(lParam));
  case WM_FILEDLG_UNREADABLE:
    // Told once the box is up rather than before it shows.
    Complain(hDlg, fd,
             fd.cwd + "\nThis folder cannot be read.\n" +
                 strerror(fd.listError));
    return TRUE;
  case WM_MOUSEWHEEL:
    return MouseWheel(hDlg, wParam, lParam);
  default:
    return FALSE;
  }
}

// Out of memory the dialog ends in CDERR_MEMALLOCFAILURE.
void FileDialogOutOfMemory(FileDialog &fd, HWND hDlg) {
  *fd.error = CDERR_MEMALLOCFAILURE;
  EndDialog(hDlg, IDABORT);
}

win16::StateClass<FileDialog, BOOL> g_fileDialogClass = {CreateFileDialog,
                                                         HandleFileDialog,
                                                         nullptr,
                                                         FileDialogOutOfMemory,
                                                         TRUE,
                                                         {}};

// The Windows 3.1 layout, in dialog units of the 8-point "Helv" font.
const win16::ControlTemplate kOpenControls[] = {
    {"File &Name:", FILEDLG_IDC_FILENAME_LABEL, "STATIC",
     WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 6, 90, 9},
    {"", FILEDLG_IDC_FILENAME, "EDIT",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     6, 16, 90, 12},
    {"", FILEDLG_IDC_FILES, "LISTBOX",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,
     6, 32, 90, 68},
    {"&Directories:", FILEDLG_IDC_DIRS_LABEL, "STATIC",
     WS_CHILD | WS_VISIBLE | SS_LEFT, 110, 6, 92, 9},
    {"", FILEDLG_IDC_PATH, "STATIC",
     WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 110, 18, 92, 9},
    {"", FILEDLG_IDC_DIRS, "LISTBOX",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
         LBS_FOLDERTREE,
     110, 32, 92, 68},
    {"List Files of &Type:", FILEDLG_IDC_TYPES_LABEL, "STATIC",
     WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 104, 90, 9},
    {"", FILEDLG_IDC_TYPES, "COMBOBOX",
     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 6, 114,
     90, 36},
    {"&Places:", FILEDLG_IDC_PLACES_LABEL, "STATIC",
     WS_CHILD | WS_VISIBLE | SS_LEFT, 110, 104, 92, 9},
    {"", FILEDLG_IDC_PLACES, "COMBOBOX",
     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 110,
     114, 92, 68},
    {"OK", IDOK, "BUTTON",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6,
     50, 14},
    {"Cancel", IDCANCEL, "BUTTON",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 208, 24, 50,
     14},
};
const int kControlCount = sizeof(kOpenControls) / sizeof(kOpenControls[0]);

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  g_dwExtendedError = 0;
  if (!ofn) {
    g_dwExtendedError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_dwExtendedError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile) {
    g_dwExtendedError = CDERR_INITIALIZATION;
    return FALSE;
  }
  try {
    DWORD error = 0;
    FileDialog fd;
    fd.ofn   = ofn;
    fd.error = &error;
    fd.save  = save;
    fd.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    fd.filters        = ParseFilter(ofn->lpstrFilter);
    fd.home           = HomeDir();
    std::string start = CurrentDir();
    if (start.empty())
      start = fd.home;
    fd.cwd = start;
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
      std::string dir = ResolvePath(ofn->lpstrInitialDir, fd.cwd, fd.home);
      if (IsFolder(dir) && SetCurrentFolder(dir) == 0)
        fd.cwd = dir;
    }

    std::vector<win16::ControlTemplate> controls(kOpenControls,
                                                 kOpenControls + kControlCount);
    for (win16::ControlTemplate &c : controls) {
      if (c.id == FILEDLG_IDC_TYPES_LABEL && save)
        c.text = "Save File as &Type:";
#ifdef _WIN32
      if (c.id == FILEDLG_IDC_PLACES_LABEL)
        c.text = "Dri&ves:";
#endif
    }

    win16::DialogTemplate tmpl{};
    tmpl.name = "";
    tmpl.style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    tmpl.x            = 36;
    tmpl.y            = 24;
    tmpl.cx           = 264;
    tmpl.cy           = 134;
    tmpl.menu         = "";
    tmpl.className    = "";
    tmpl.caption      = fd.title.c_str();
    tmpl.pointSize    = 8;
    tmpl.faceName     = "Helv";
    tmpl.controlCount = (int)controls.size();
    tmpl.controls     = controls.data();

    HINSTANCE inst =
        ofn->hwndOwner ? GetWindowWord(ofn->hwndOwner, GWW_HINSTANCE) : 0;
    int r = win16::DialogBoxIndirectParam(
        inst, &tmpl, ofn->hwndOwner,
        win16::StateDlgProc<FileDialog, g_fileDialogClass>, (LPARAM)&fd);
    if ((ofn->Flags & OFN_NOCHANGEDIR) && !start.empty())
      (void)SetCurrentFolder(start);
    if (r == -1) {
      g_dwExtendedError = CDERR_DIALOGFAILURE;
      return FALSE;
    }
    if (error) {
      g_dwExtendedError = error;
      return FALSE;
    }
    return r == IDOK ? TRUE : FALSE;
  } catch (const std::bad_alloc &) {
    g_dwExtendedError = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
}

} // namespace

BOOL GetOpenFileName(LPOPENFILENAME lpofn) {
  return RunFileDialog(lpofn, false);
}

BOOL GetSaveFileName(LPOPENFILENAME lpofn) {
  return RunFileDialog(lpofn, true);
}

DWORD CommDlgExtendedError(void) {
  return g_dwExtendedError;
}
