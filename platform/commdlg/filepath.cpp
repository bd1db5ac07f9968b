// filepath.cpp - the path and name helpers of the file dialogs: filter
// lists, case-blind patterns, the order of names and typed paths.
#include "commdlg/filedlg.h"
#include "utf8.h"
#ifdef _WIN32
#include "winsys.h"
#endif

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#ifndef _WIN32
#include <fnmatch.h>
#endif

namespace win16::filedlg {

std::vector<FilterEntry> ParseFilter(const char *filter) {
  std::vector<FilterEntry> out;
  if (!filter)
    return out;
  const char *p = filter;
  while (*p) {
    FilterEntry e;
    e.description = p;
    p += e.description.size() + 1;
    if (!*p) { // no pattern: this NUL ends the list
      out.push_back(e);
      break;
    }
    e.pattern = p;
    p += e.pattern.size() + 1;
    out.push_back(e);
  }
  return out;
}

static std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos)
    return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

#ifdef _WIN32
// Windows has no fnmatch: '*' and '?' as the file dialogs know them, any
// case, and a leading dot matched only by a dot.
bool Wildcard(const char *p, const char *n, bool first) {
  for (; *p; ++p, ++n) {
    if (*p == '*') {
      if (first && *n == '.')
        return false;
      while (p[1] == '*')
        ++p;
      for (const char *t = n;; ++t) {
        if (Wildcard(p + 1, t, false))
          return true;
        if (!*t)
          return false;
      }
    }
    if (!*n ||
        (*p == '?' ? first && *n == '.'
                   : tolower((unsigned char)*p) != tolower((unsigned char)*n)))
      return false;
    first = false;
  }
  return !*n;
}

int fnmatch(const char *pattern, const char *name, int) {
  return Wildcard(pattern, name, true) ? 0 : 1;
}
const int FNM_CASEFOLD = 0, FNM_PERIOD = 0;
#endif

bool MatchesPattern(const std::string &patterns, const std::string &name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos)
      end = patterns.size();
    std::string pat = Trim(patterns.substr(start, end - start));
    if (!pat.empty()) {
      if (pat == "*.*" || pat == "*")
        return true;
      if (fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
        return true;
    }
    start = end + 1;
  }
  return false;
}

bool HasWildcards(const std::string &s) {
  return s.find_first_of("*?") != std::string::npos;
}

// The code point at s[i] (bytes of a broken sequence stand for
// themselves) and the index after it.
static uint32_t DecodeAt(const std::string &s, size_t *i) {
  unsigned char c = (unsigned char)s[*i];
  // F8..FF have always been read here as four-byte leads (the order of
  // names holding them stays as it was).
  int length              = c >= 0xF8 ? 4 : win16::utf8::SequenceLength(c);
  win16::utf8::Sequence q = win16::utf8::ReadAs(
      (const unsigned char *)s.data() + *i, s.size() - *i, length);
  if (!q.Complete()) {
    ++*i;
    return c;
  }
  *i += (size_t)q.length;
  return q.value;
}

// Lower case of any letter, not only ASCII: the C.UTF-8 locale's table
// where the system has it.
static uint32_t Fold(uint32_t cp) {
#ifdef _WIN32
  // The system's own lower case (the C runtime's knows ASCII only).
  if (cp < 0x80)
    return (uint32_t)tolower((int)cp);
  return win16::winsys::LowerCase(cp);
#else
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  if (cp < 0x80)
    return (uint32_t)tolower((int)cp);
  if (utf8)
    return (uint32_t)towlower_l((wint_t)cp, utf8);
  return cp;
#endif
}

bool NaturalLess(const std::string &a, const std::string &b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
    if (isdigit(ca) && isdigit(cb)) {
      // Compare the runs of digits by value: skip leading zeros, then
      // the longer run is the bigger number.
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0')
        ++si;
      while (sj < b.size() && b[sj] == '0')
        ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && isdigit((unsigned char)a[ei]))
        ++ei;
      while (ej < b.size() && isdigit((unsigned char)b[ej]))
        ++ej;
      if (ei - si != ej - sj)
        return ei - si < ej - sj;
      int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0)
        return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    uint32_t fa = Fold(DecodeAt(a, &i)), fb = Fold(DecodeAt(b, &j));
    if (fa != fb)
      return fa < fb;
  }
  if ((a.size() - i) != (b.size() - j))
    return a.size() - i < b.size() - j;
  return a < b;
}

std::string RootOf(const std::string &path) {
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':' && isalpha((unsigned char)path[0]))
    return std::string(1, (char)toupper((unsigned char)path[0])) + ":/";
  if (path.compare(0, 2, "//") == 0) { // a share: //server/share/
    size_t server = path.find('/', 2);
    size_t share =
        server == std::string::npos ? server : path.find('/', server + 1);
    return share == std::string::npos ? path + "/" : path.substr(0, share + 1);
  }
#else
  (void)path;
#endif
  return "/";
}

std::string JoinPath(const std::string &dir, const std::string &name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string ResolvePath(const std::string &typed, const std::string &cwd,
                        const std::string &home) {
  std::string path;
#ifdef _WIN32
  // Either slash; "C:name" is taken from the drive's root, "\\name" from
  // the current drive's, "\\\\server\\share" as it is.
  (void)home;
  std::string t = typed;
  for (char &c : t)
    if (c == '\\')
      c = '/';
  if (t.size() >= 2 && t[1] == ':' && isalpha((unsigned char)t[0]))
    path = RootOf(t) + t.substr(2);
  else if (t.compare(0, 2, "//") == 0)
    path = t;
  else if (!t.empty() && t[0] == '/')
    path = RootOf(cwd) + t.substr(1);
  else
    path = JoinPath(cwd, t);
  std::string root = RootOf(path);
  path             = path.substr(root.size());
#else
  if (typed == "~" || typed.compare(0, 2, "~/") == 0)
    path = home + "/" + typed.substr(1);
  else if (!typed.empty() && typed[0] == '/')
    path = typed;
  else
    path = cwd + "/" + typed;
#endif

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
#ifdef _WIN32
  std::string out = root;
  for (const std::string &p : parts)
    out = JoinPath(out, p);
  return out;
#else
  std::string out;
  for (const std::string &p : parts)
    out += "/" + p;
  return out.empty() ? "/" : out;
#endif
}

std::string BaseName(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace win16::filedlg
