// profile.cpp - private profile (INI) files.
//
// Sections and keys match without regard to ASCII case; blanks around
// names and values do not count; lines whose first non-blank is ';' are
// comments. Reading never fails: a missing file, section or key gives the
// default. Writing changes only the lines it must and replaces the file
// atomically (temporary file, fsync, rename), so a crash or a full disk
// leaves the old file whole. Writers in one folder take turns through a
// lock on the folder, so two processes writing at once both keep their
// change.
#include "kstate.h"
#include "path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Line {
  std::string text; // without its line end
  std::string eol;  // "\n", "\r\n" or "" for a last line without one
};

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
  Kind kind = Kind::Other;
  std::string name;  // section name or key
  std::string value; // key value
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string &s) {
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

bool SameName(const std::string &a, const std::string &b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return true;
}

Parsed Parse(const std::string &text) {
  Parsed p;
  // A UTF-8 byte order mark in front of the first line is not text.
  bool bom      = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  std::string t = Trim(bom ? text.substr(3) : text);
  if (t.empty()) {
    p.kind = Kind::Blank;
  } else if (t[0] == ';') {
    p.kind = Kind::Comment;
  } else if (t[0] == '[') {
    p.kind   = Kind::Section;
    size_t e = t.find(']');
    p.name   = Trim(t.substr(1, e == std::string::npos ? e : e - 1));
  } else {
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
      p.kind = Kind::Other;
    } else {
      p.kind  = Kind::Key;
      p.name  = Trim(t.substr(0, eq));
      p.value = Trim(t.substr(eq + 1));
    }
  }
  return p;
}

std::vector<Line> SplitLines(const std::string &data) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    Line l;
    if (nl == std::string::npos) {
      l.text = data.substr(pos);
      pos    = data.size();
    } else {
      size_t end = nl;
      if (end > pos && data[end - 1] == '\r') {
        --end;
        l.eol = "\r\n";
      } else {
        l.eol = "\n";
      }
      l.text = data.substr(pos, end - pos);
      pos    = nl + 1;
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

// Reads a whole file. False when it does not exist or cannot be read.
bool ReadWhole(const char *path, std::string *out) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0) {
      out->append(buf, static_cast<size_t>(r));
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

bool PathOk(LPCSTR p) {
  return p && *p && strnlen(p, WIN16_MAX_PATH) < WIN16_MAX_PATH;
}

// Index of the first line of the first section so named, or -1.
long FindSection(const std::vector<Line> &lines, const std::string &name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == Kind::Section && SameName(p.name, name))
      return static_cast<long>(i);
  }
  return -1;
}

// One past the last line of the section that starts at `head`.
size_t SectionEnd(const std::vector<Line> &lines, size_t head) {
  size_t i = head + 1;
  while (i < lines.size() && Parse(lines[i].text).kind != Kind::Section)
    ++i;
  return i;
}

// Copies text into a caller's buffer, cut to fit and NUL-terminated.
int CopyOut(const std::string &s, LPSTR out, int size) {
  size_t n = std::min(strnlen(s.c_str(), s.size()), size_t(size - 1));
  memcpy(out, s.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

// A list of names, each NUL-terminated, the whole ended by a second NUL.
// As on Windows, a list that does not fit is cut, still ends with two
// NULs, and reports size - 2.
int CopyList(const std::vector<std::string> &names, LPSTR out, int size) {
  std::string list;
  for (const std::string &n : names) {
    list += n.c_str(); // a name stops at an embedded NUL
    list += '\0';
  }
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

// The key's value, or false when the file, the section or the key is
// missing.
bool LookUp(LPCSTR section, LPCSTR key, LPCSTR file, std::string *value) {
  std::string data;
  if (!PathOk(file) || !ReadWhole(file, &data))
    return false;
  std::vector<Line> lines = SplitLines(data);
  long head               = FindSection(lines, Trim(section));
  if (head < 0)
    return false;
  size_t end    = SectionEnd(lines, size_t(head));
  std::string k = Trim(key);
  for (size_t i = size_t(head) + 1; i < end; ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == Kind::Key && SameName(p.name, k)) {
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

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes data to a temporary file beside path and renames it over path.
bool ReplaceFile(const std::string &path, const std::string &data,
                 const struct stat *old) {
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, data);
  if (ok && old) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not ours to give away: the new file keeps our ownership.
    }
  }
  ok = ok && fchmod(fd, old ? (old->st_mode & 07777) : NewFileMode()) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(name.data(), path.c_str()) == 0;
  if (!ok)
    unlink(name.data());
  return ok;
}

// Applies one change to the lines; false when nothing changes.
bool Change(std::vector<Line> &lines, const std::string &section, LPCSTR key,
            LPCSTR value, const std::string &eol) {
  long head = FindSection(lines, section);
  if (!key) { // delete the section with everything in it
    if (head < 0)
      return false;
    size_t end = SectionEnd(lines, size_t(head));
    lines.erase(lines.begin() + head, lines.begin() + long(end));
    return true;
  }
  std::string k = Trim(key);
  if (head < 0) {
    if (!value)
      return false;
    if (!lines.empty()) {
      if (lines.back().eol.empty())
        lines.back().eol = eol;
      if (Parse(lines.back().text).kind != Kind::Blank)
        lines.push_back({"", eol}); // a blank line between sections
    }
    lines.push_back({"[" + section + "]", eol});
    lines.push_back({k + "=" + value, eol});
    return true;
  }
  size_t end  = SectionEnd(lines, size_t(head));
  size_t last = size_t(head); // the section's last line with content
  for (size_t i = size_t(head) + 1; i < end; ++i) {
    Parsed p = Parse(lines[i].text);
    if (p.kind == Kind::Key && SameName(p.name, k)) {
      if (!value) {
        lines.erase(lines.begin() + long(i));
        return true;
      }
      std::string text = p.name + "=" + value;
      if (text == lines[i].text)
        return false;
      lines[i].text = text;
      return true;
    }
    if (p.kind == Kind::Key || p.kind == Kind::Other)
      last = i;
  }
  if (!value)
    return false;
  if (lines[last].eol.empty())
    lines[last].eol = eol;
  lines.insert(lines.begin() + long(last) + 1, Line{k + "=" + value, eol});
  return true;
}

bool Write(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString, LPCSTR lpFile) {
  std::string section = Trim(lpSection);
  // Text that would break the file's structure is refused.
  if (section.empty() || HasLineBreak(lpSection) || strchr(lpSection, ']') ||
      HasLineBreak(lpKey) || HasLineBreak(lpString))
    return false;
  if (lpKey) {
    std::string k = Trim(lpKey);
    if (k.empty() || k.find('=') != std::string::npos || k[0] == '[' ||
        k[0] == ';')
      return false;
  }
  // A link is followed: the file it names is replaced, the link stays.
  std::string path = lpFile;
  struct stat lst;
  if (lstat(lpFile, &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char *real = realpath(lpFile, nullptr);
    if (!real)
      return false;
    path = real;
    free(real);
  }

  int dirfd = open(win16::kernel::DirName(path).c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0)
    return false;
  while (flock(dirfd, LOCK_EX) != 0 && errno == EINTR) {
  }

  bool ok = false;
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  std::string data;
  if (exists && S_ISREG(st.st_mode) && ReadWhole(path.c_str(), &data)) {
    ok = true;
  } else if (!exists && errno == ENOENT) {
    ok = true;
  }
  if (ok) {
    std::vector<Line> lines = SplitLines(data);
    // New lines take the ends the file has; a new file gets LF.
    std::string eol = "\n";
    for (const Line &l : lines)
      if (!l.eol.empty()) {
        eol = l.eol;
        break;
      }
    if (Change(lines, section, lpKey, lpString, eol)) {
      std::string out;
      for (const Line &l : lines)
        out += l.text + l.eol;
      ok = ReplaceFile(path, out, exists ? &st : nullptr);
      if (ok)
        fsync(dirfd); // make the rename itself last
    }
  }
  flock(dirfd, LOCK_UN);
  close(dirfd);
  return ok;
}

} // namespace

int GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault,
                            LPSTR lpReturned, int nSize, LPCSTR lpFileName) {
  if (!lpReturned || nSize <= 0)
    return 0;
  try {
    // As on Windows, blanks at the end of the default are dropped.
    std::string def = lpDefault ? lpDefault : "";
    while (!def.empty() && IsBlank(def.back()))
      def.pop_back();
    if (!lpSection || !lpKey) {
      // Lists: the section names, or the keys of one section.
      std::vector<std::string> names;
      std::string data;
      if (PathOk(lpFileName) && ReadWhole(lpFileName, &data)) {
        std::vector<Line> lines = SplitLines(data);
        if (!lpSection) {
          for (const Line &l : lines) {
            Parsed p = Parse(l.text);
            if (p.kind == Kind::Section)
              names.push_back(p.name);
          }
        } else {
          long head = FindSection(lines, Trim(lpSection));
          if (head >= 0) {
            size_t end = SectionEnd(lines, size_t(head));
            for (size_t i = size_t(head) + 1; i < end; ++i) {
              Parsed p = Parse(lines[i].text);
              if (p.kind == Kind::Key)
                names.push_back(p.name);
            }
          }
        }
      }
      return CopyList(names, lpReturned, nSize);
    }
    std::string value;
    if (!LookUp(lpSection, lpKey, lpFileName, &value))
      value = def;
    return CopyOut(value, lpReturned, nSize);
  } catch (const std::bad_alloc &) {
    lpReturned[0] = '\0';
    return 0;
  }
}

// The value's leading decimal digits as an unsigned 16-bit number; a
// leading '-' negates it; anything that is no number gives 0. A key that
// is missing or has an empty value gives the default.
UINT GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault,
                          LPCSTR lpFileName) {
  if (!lpSection || !lpKey)
    return static_cast<UINT>(nDefault);
  std::string value;
  try {
    if (!LookUp(lpSection, lpKey, lpFileName, &value))
      return static_cast<UINT>(nDefault);
  } catch (const std::bad_alloc &) {
    return static_cast<UINT>(nDefault);
  }
  value = value.c_str(); // stop at an embedded NUL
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
