// profile.cpp - private profile (INI) files.
//
// Sections and keys match without regard to ASCII case; blanks around
// names and values do not count; lines whose first non-blank is ';' are
// comments. Reading never fails: a missing file, section or key gives the
// default, and so do a path that is no regular file (opened without
// blocking, so a pipe cannot hold the caller up, and left unread) and a
// file too large for the memory at hand. The file is scanned where it
// lies in memory, one pass, so time and memory grow with its size alone.
//
// Writing changes only the lines it must and replaces the file
// atomically: the new text goes to the one temporary file beside it (its
// name with ".tmp"), is synced and renamed over it, so a crash or a full
// disk leaves the old file whole. Both are reached through the folder
// opened once, found by the output writer's walk and its rule for links
// in sticky folders. Writers take turns through a lock on
// that temporary file. It is created 0600, so no other user can hold the
// lock; a wait for it ends after 2 seconds, or at once when the process
// has been asked to end. A writer killed midway leaves the temporary file
// behind, and the next writer reuses it. A file the caller may not write,
// or could replace only by taking it from its owner, is left alone.
#include "kernel/ending.h"
#include "hooks.h"
#include "win16.h"
#include "kernel/path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <string>
#include <string_view>
#ifdef _WIN32
#include "winsys.h" // Windows: locked, flushed and replaced by the system
#else
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace {

using std::string_view;

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
  Kind kind = Kind::Other;
  string_view name;  // section name or key
  string_view value; // key value
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

string_view Trim(string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b]))
    ++b;
  while (e > b && IsBlank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameName(string_view a, string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return true;
}

Parsed Parse(string_view t) {
  Parsed p;
  // A UTF-8 byte order mark in front of the first line is not text.
  if (t.substr(0, 3) == string_view("\xEF\xBB\xBF", 3))
    t.remove_prefix(3);
  t = Trim(t);
  if (t.empty()) {
    p.kind = Kind::Blank;
  } else if (t[0] == ';') {
    p.kind = Kind::Comment;
  } else if (t[0] == '[') {
    p.kind   = Kind::Section;
    size_t e = t.find(']');
    p.name   = Trim(t.substr(1, e == string_view::npos ? e : e - 1));
  } else {
    size_t eq = t.find('=');
    if (eq == string_view::npos) {
      p.kind = Kind::Other;
    } else {
      p.kind  = Kind::Key;
      p.name  = Trim(t.substr(0, eq));
      p.value = Trim(t.substr(eq + 1));
    }
  }
  return p;
}

// One line of the file, as offsets into it.
struct Line {
  size_t begin = 0; // first byte of its text
  size_t end   = 0; // one past its text, before its line end
  size_t next  = 0; // first byte of the next line
};

// The line that starts at pos; pos < data.size().
Line LineAt(string_view data, size_t pos) {
  Line l;
  l.begin        = pos;
  const void *nl = memchr(data.data() + pos, '\n', data.size() - pos);
  if (!nl) {
    l.end = l.next = data.size();
    return l;
  }
  size_t n = size_t(static_cast<const char *>(nl) - data.data());
  l.next   = n + 1;
  l.end    = n > pos && data[n - 1] == '\r' ? n - 1 : n;
  return l;
}

string_view Text(string_view data, const Line &l) {
  return data.substr(l.begin, l.end - l.begin);
}

bool HasEnd(const Line &l) {
  return l.next > l.end;
}

// Whether a line outside the section sought can matter: only a section
// line can (one with a byte order mark is parsed to be sure). Asked
// before the line is parsed, it keeps a large file's scan quick.
bool MaySection(string_view data, const Line &l) {
  size_t i = l.begin;
  while (i < l.end && IsBlank(data[i]))
    ++i;
  return i < l.end && (data[i] == '[' || data[i] == '\xEF');
}

// A whole file in one block from malloc, which says when memory is short
// where operator new might not.
struct FileData {
  char *bytes                           = nullptr;
  size_t size                           = 0;
  FileData()                            = default;
  FileData(const FileData &)            = delete;
  FileData &operator=(const FileData &) = delete;
  ~FileData() { free(bytes); }
  string_view View() const { return string_view(bytes ? bytes : "", size); }
};

// Reads what is left of an open regular file. False on a read error or
// when memory is short.
bool ReadFd(int fd, const struct stat &st, FileData *out) {
  size_t cap = st.st_size > 0 ? size_t(st.st_size) + 1 : 4096;
  if (st.st_size < 0 || uint64_t(st.st_size) >= SIZE_MAX / 2)
    return false;
  out->bytes = static_cast<char *>(malloc(cap));
  if (!out->bytes)
    return false;
  out->size = 0;
  for (;;) {
    if (out->size == cap) { // the file has grown since it was measured
      char *more = static_cast<char *>(realloc(out->bytes, cap * 2));
      if (!more)
        return false;
      out->bytes = more;
      cap *= 2;
    }
    ssize_t r = read(fd, out->bytes + out->size, cap - out->size);
    if (r > 0)
      out->size += size_t(r);
    else if (r == 0)
      return true;
    else if (errno != EINTR)
      return false;
  }
}

// Opens without blocking, so a named pipe with no writer cannot stop us,
// and reads only a regular file. False when there is none or it cannot
// be read whole.
bool ReadWhole(const char *path, FileData *out) {
#ifdef _WIN32
  int fd =
      win16::winsys::OpenFile(path, true, false, win16::winsys::Create::No);
#else
  int fd          = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFd(fd, st, out);
  close(fd);
  return ok;
}

bool PathOk(LPCSTR p) {
  return p && *p && strnlen(p, WIN16_MAX_PATH) < WIN16_MAX_PATH;
}

// Copies text into a caller's buffer, cut to fit and NUL-terminated.
int CopyOut(string_view s, LPSTR out, int size) {
  size_t n = std::min(std::min(s.find('\0'), s.size()), size_t(size - 1));
  memcpy(out, s.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// A list of names, each NUL-terminated, the whole ended by a second NUL.
// As on Windows, a list that does not fit is cut, still ends with two
// NULs, and reports size - 2. Names stop being gathered once the list is
// too long for the buffer.
struct NameList {
  std::string list;
  size_t size;
  bool Add(string_view name) {
    list.append(name.substr(0, name.find('\0'))); // stops at a NUL
    list += '\0';
    return list.size() + 1 <= size;
  }
};

int CopyList(const std::string &list, LPSTR out, int size) {
  if (list.size() + 1 <= size_t(size)) {
    memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    if (list.empty() && size > 1)
      out[1] = '\0';
    return static_cast<int>(list.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  memcpy(out, list.data(), size_t(size) - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// The section names of the file, or the keys of its first section so
// named.
void GatherNames(string_view data, LPCSTR lpSection, NameList *names) {
  string_view section = lpSection ? Trim(lpSection) : string_view();
  bool inSection      = false;
  for (size_t pos = 0; pos < data.size();) {
    Line l = LineAt(data, pos);
    pos    = l.next;
    if ((!lpSection || !inSection) && !MaySection(data, l))
      continue;
    Parsed p = Parse(Text(data, l));
    if (!lpSection) {
      if (p.kind == Kind::Section && !names->Add(p.name))
        return;
    } else if (p.kind == Kind::Section) {
      if (inSection)
        return;
      inSection = SameName(p.name, section);
    } else if (inSection && p.kind == Kind::Key && !names->Add(p.name)) {
      return;
    }
  }
}

// The key's value in the first section so named; false when the section
// or the key is missing.
bool FindValue(string_view data, string_view section, string_view key,
               string_view *value) {
  bool inSection = false;
  for (size_t pos = 0; pos < data.size();) {
    Line l = LineAt(data, pos);
    pos    = l.next;
    if (!inSection && !MaySection(data, l))
      continue;
    Parsed p = Parse(Text(data, l));
    if (p.kind == Kind::Section) {
      if (inSection)
        return false;
      inSection = SameName(p.name, section);
    } else if (inSection && p.kind == Kind::Key && SameName(p.name, key)) {
      *value = p.value;
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------- writing

bool HasLineBreak(const char *s) {
  return s && strpbrk(s, "\r\n");
}

bool WriteAll(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = write(fd, data.data() + done, data.size() - done);
    if (w > 0)
      done += size_t(w);
    else if (w < 0 && errno == EINTR)
      continue;
    else
      return false;
  }
  return true;
}

#ifndef _WIN32
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
#endif

// One change as a splice: the bytes [from, to) give way to text.
struct Splice {
  size_t from = 0, to = 0;
  std::string text;
};

// Plans one change to the file's text; false when nothing changes.
bool PlanChange(string_view data, string_view section, LPCSTR key, LPCSTR value,
                Splice *s) {
  // New lines take the ends the file has; a new file gets the system's
  // (CRLF on Windows, as 3.1 wrote them).
#ifdef _WIN32
  std::string eol = "\r\n";
#else
  std::string eol = "\n";
#endif
  if (const void *nl = memchr(data.data(), '\n', data.size())) {
    size_t n = size_t(static_cast<const char *>(nl) - data.data());
    eol      = n > 0 && data[n - 1] == '\r' ? "\r\n" : "\n";
  }
  string_view k = key ? Trim(key) : string_view();

  bool found = false;
  Line head, last, keyLine, tail;
  size_t sectionEnd = data.size();
  Parsed keyParsed;
  bool haveKey = false;
  for (size_t pos = 0; pos < data.size();) {
    Line l = LineAt(data, pos);
    pos    = l.next;
    tail   = l;
    if ((!found || haveKey) && !MaySection(data, l))
      continue;
    Parsed p = Parse(Text(data, l));
    if (p.kind == Kind::Section) {
      if (found) {
        sectionEnd = l.begin;
        break;
      }
      if (SameName(p.name, section)) {
        found = true;
        head = last = l;
      }
    } else if (found && !haveKey) {
      if (p.kind == Kind::Key && key && SameName(p.name, k)) {
        haveKey   = true;
        keyLine   = l;
        keyParsed = p;
      } else if (p.kind == Kind::Key || p.kind == Kind::Other) {
        last = l; // the section's last line with content so far
      }
    }
  }

  if (!key) { // delete the section with everything in it
    if (!found)
      return false;
    s->from = head.begin;
    s->to   = sectionEnd;
    return true;
  }
  if (!found) {
    if (!value)
      return false;
    s->from = s->to = data.size();
    if (!data.empty()) {
      if (!HasEnd(tail))
        s->text += eol;
      if (Parse(Text(data, tail)).kind != Kind::Blank)
        s->text += eol; // a blank line between sections
    }
    s->text.append("[").append(section).append("]").append(eol);
    s->text.append(k).append("=").append(value).append(eol);
    return true;
  }
  if (haveKey) {
    if (!value) {
      s->from = keyLine.begin;
      s->to   = keyLine.next;
      return true;
    }
    s->text.append(keyParsed.name).append("=").append(value);
    if (s->text == Text(data, keyLine))
      return false;
    s->from = keyLine.begin;
    s->to   = keyLine.end;
    return true;
  }
  if (!value)
    return false;
  s->from = s->to = last.next;
  if (!HasEnd(last))
    s->text += eol;
  s->text.append(k).append("=").append(value).append(eol);
  return true;
}

long ElapsedMs(const struct timespec &since) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return long(now.tv_sec - since.tv_sec) * 1000 +
         long(now.tv_nsec - since.tv_nsec) / 1000000;
}

// How long a writer waits for the one before it: 2 seconds, or what a
// test has set through TestSetProfileLockWait, so that a test of the
// bound need not wait the whole of it.
const long kLockWaitMs = 2000;
long g_lockWaitMs      = kLockWaitMs;

// Opens the temporary file beside the settings file, in the open folder
// dirfd, and takes its lock. The file locked may meanwhile have become
// the settings file (renamed by the writer before us) or been removed:
// then the next one is taken.
int LockTemporary(int dirfd, const std::string &tmp, struct stat *tst) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
#ifdef _WIN32
    (void)dirfd; // Windows: tmp is the whole path
    int fd = win16::winsys::OpenFile(tmp.c_str(), true, true,
                                     win16::winsys::Create::Always);
    if (fd < 0 || fstat(fd, tst) != 0 || !S_ISREG(tst->st_mode)) {
      if (fd >= 0)
        close(fd);
      return -1;
    }
#else
    int fd = openat(dirfd, tmp.c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                        O_CLOEXEC,
                    0600);
    if (fd < 0)
      return -1;
    // Only a plain file of our own, with no other name, is written into.
    if (fstat(fd, tst) != 0 || !S_ISREG(tst->st_mode) ||
        tst->st_uid != geteuid() || tst->st_nlink != 1) {
      close(fd);
      return -1;
    }
#endif
    bool locked = false;
    for (;;) {
#ifdef _WIN32
      if (win16::winsys::TryLock(fd)) {
        locked = true;
        break;
      }
#else
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno != EWOULDBLOCK && errno != EINTR)
        break;
#endif
      if (win16::kernel::EndRequested() || ElapsedMs(start) >= g_lockWaitMs)
        break;
      struct timespec step = {0, 10 * 1000 * 1000};
      nanosleep(&step, nullptr);
    }
#ifdef _WIN32
    // The C runtime's device and inode numbers identify no file here.
    if (locked && win16::winsys::SameFile(fd, tmp.c_str()))
      return fd;
#else
    struct stat now;
    if (locked && fstatat(dirfd, tmp.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == tst->st_dev && now.st_ino == tst->st_ino)
      return fd;
#endif
    close(fd);
    if (!locked || ElapsedMs(start) >= g_lockWaitMs)
      return -1;
  }
}

enum class Outcome { Failed, Unchanged, Replaced };

// The settings file's place: the folder that holds it, opened once, and
// its name there and in the temporary file's.
struct Place {
  int dirfd = -1;
  std::string leaf, tmp;
  std::string shown; // the name the page's storage is told of
};

// Windows keeps no folder open (dirfd -1).
void CloseFolder(int dirfd) {
  if (dirfd >= 0)
    close(dirfd);
}

// Under the lock: reads the settings file afresh, applies the change and
// renames the temporary file (tmpfd, tst) over it.
Outcome Update(int tmpfd, const struct stat &tst, const Place &at,
               string_view section, LPCSTR lpKey, LPCSTR lpString) {
  FileData data;
  struct stat st;
  // Looked at again, not followed: a link put in its place meanwhile is
  // not written through.
#ifdef _WIN32
  bool exists = stat(at.leaf.c_str(), &st) == 0;
#else
  bool exists =
      fstatat(at.dirfd, at.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
#endif
  if (!exists && errno != ENOENT)
    return Outcome::Failed;
  if (exists) {
    // A pipe or device is never opened for writing; a file we may not
    // write fails to open here and is left as it is.
    if (!S_ISREG(st.st_mode))
      return Outcome::Failed;
#ifdef _WIN32
    int fd = win16::winsys::OpenFile(at.leaf.c_str(), true, true,
                                     win16::winsys::Create::No);
#else
    int fd = openat(at.dirfd, at.leaf.c_str(),
                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (fd < 0)
      return Outcome::Failed;
    bool ok =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFd(fd, st, &data);
    close(fd);
    if (!ok)
      return Outcome::Failed;
  }
  Splice s;
  string_view text = data.View();
  if (!PlanChange(text, section, lpKey, lpString, &s))
    return Outcome::Unchanged;
  std::string out;
  out.reserve(text.size() - (s.to - s.from) + s.text.size());
  out.append(text.substr(0, s.from)).append(s.text).append(text.substr(s.to));

  if (ftruncate(tmpfd, 0) != 0 || lseek(tmpfd, 0, SEEK_SET) != 0 ||
      !WriteAll(tmpfd, out))
    return Outcome::Failed;
#ifdef _WIN32
  (void)tst;
  if (!win16::winsys::FlushFile(tmpfd) ||
      !win16::winsys::PutInPlace(at.tmp.c_str(), at.leaf.c_str()))
    return Outcome::Failed;
#else
  // The replacement keeps the old file's owner, or is not made: a file
  // that is not ours to give back stays as it is.
  if (exists && (st.st_uid != tst.st_uid || st.st_gid != tst.st_gid) &&
      fchown(tmpfd, st.st_uid, st.st_gid) != 0)
    return Outcome::Failed;
  if (fchmod(tmpfd, exists ? (st.st_mode & 07777) : NewFileMode()) != 0 ||
      fsync(tmpfd) != 0 ||
      renameat(at.dirfd, at.tmp.c_str(), at.dirfd, at.leaf.c_str()) != 0)
    return Outcome::Failed;
  fsync(at.dirfd); // make the rename itself last
#endif
  if (win16::hooks::fileCompleted)
    win16::hooks::fileCompleted(at.shown.c_str(), false);
  return Outcome::Replaced;
}

bool Write(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString, LPCSTR lpFile) {
  string_view section = Trim(lpSection);
  // Text that would break the file's structure is refused.
  if (section.empty() || HasLineBreak(lpSection) || strchr(lpSection, ']') ||
      HasLineBreak(lpKey) || HasLineBreak(lpString))
    return false;
  if (lpKey) {
    string_view k = Trim(lpKey);
    if (k.empty() || k.find('=') != string_view::npos || k[0] == '[' ||
        k[0] == ';')
      return false;
  }
#ifdef _WIN32
  // Windows: no links to follow; the place is the path itself, and the
  // temporary file's name is whole too.
  if (!*lpFile)
    return false;
  Place at;
  at.leaf  = lpFile;
  at.tmp   = at.leaf + ".tmp";
  at.shown = lpFile;
  struct stat fst;
  if (stat(lpFile, &fst) == 0 && !S_ISREG(fst.st_mode))
    return false;
#else
  // A link is followed, by the output writer's rule for links in sticky
  // folders anyone may write: the file it names is replaced, the link
  // stays. Everything after this works in the folder found here.
  size_t n = strlen(lpFile);
  if (n == 0 || lpFile[n - 1] == '/')
    return false;
  win16::kernel::PathEnd end;
  if (!win16::kernel::WalkPath(lpFile, false, 0, &end))
    return false;
  Place at;
  at.dirfd = end.dirfd;
  at.leaf  = end.leaf;
  at.tmp   = end.leaf + ".tmp";
  struct stat lst;
  bool link = lstat(lpFile, &lst) == 0 && S_ISLNK(lst.st_mode);
  at.shown  = link ? end.dir + "/" + end.leaf : std::string(lpFile);
  // A path that is there but no regular file is not even locked for.
  if (at.leaf.empty() || (end.exists && !S_ISREG(end.st.st_mode))) {
    close(at.dirfd);
    return false;
  }
#endif
  struct stat tst;
  int tmpfd = LockTemporary(at.dirfd, at.tmp, &tst);
  if (tmpfd < 0) {
    CloseFolder(at.dirfd);
    return false;
  }
  Outcome o = Update(tmpfd, tst, at, section, lpKey, lpString);
  if (o != Outcome::Replaced)
#ifdef _WIN32
    unlink(at.tmp.c_str()); // still ours: its lock is held
#else
    unlinkat(at.dirfd, at.tmp.c_str(), 0); // still ours: its lock is held
#endif
  close(tmpfd);
  CloseFolder(at.dirfd);
  return o != Outcome::Failed;
}

} // namespace

void TestSetProfileLockWait(DWORD dwMilliseconds) {
  g_lockWaitMs = dwMilliseconds ? long(dwMilliseconds) : kLockWaitMs;
}

int GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault,
                            LPSTR lpReturned, int nSize, LPCSTR lpFileName) {
  if (!lpReturned || nSize <= 0)
    return 0;
  // As on Windows, blanks at the end of the default are dropped.
  string_view def = lpDefault ? lpDefault : "";
  while (!def.empty() && IsBlank(def.back()))
    def.remove_suffix(1);
  FileData data;
  bool read = PathOk(lpFileName) && ReadWhole(lpFileName, &data);
  if (!lpSection || !lpKey) {
    // Lists: the section names, or the keys of one section.
    try {
      NameList names{std::string(), size_t(nSize)};
      if (read)
        GatherNames(data.View(), lpSection, &names);
      return CopyList(names.list, lpReturned, nSize);
    } catch (const std::bad_alloc &) {
      return CopyList(std::string(), lpReturned, nSize);
    }
  }
  string_view value;
  if (!read || !FindValue(data.View(), Trim(lpSection), Trim(lpKey), &value))
    value = def;
  return CopyOut(value, lpReturned, nSize);
}

// The value's leading decimal digits as an unsigned 16-bit number; a
// leading '-' negates it; anything that is no number gives 0. A key that
// is missing or has an empty value gives the default.
UINT GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault,
                          LPCSTR lpFileName) {
  if (!lpSection || !lpKey)
    return static_cast<UINT>(nDefault);
  FileData data;
  string_view value;
  if (!PathOk(lpFileName) || !ReadWhole(lpFileName, &data) ||
      !FindValue(data.View(), Trim(lpSection), Trim(lpKey), &value))
    return static_cast<UINT>(nDefault);
  value = value.substr(0, value.find('\0')); // stop at an embedded NUL
  if (value.empty())
    return static_cast<UINT>(nDefault);
  size_t i      = 0;
  bool negative = false;
  if (value[0] == '-' || value[0] == '+') {
    negative = value[0] == '-';
    ++i;
  }
  uint32_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    n = (n * 10 + uint32_t(value[i] - '0')) & 0xFFFFu;
  if (negative)
    n = (0x10000u - n) & 0xFFFFu;
  return static_cast<UINT>(n);
}

BOOL WritePrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString,
                               LPCSTR lpFileName) {
  if (!lpSection && !lpKey && !lpString)
    return TRUE; // nothing is cached, so nothing to flush
  if (!lpSection || !PathOk(lpFileName))
    return FALSE;
  try {
    return Write(lpSection, lpKey, lpString, lpFileName) ? TRUE : FALSE;
  } catch (const std::bad_alloc &) {
    return FALSE;
  }
}
