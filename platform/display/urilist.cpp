// urilist.cpp - a strict reader of text/uri-list (one URI a line, as mail
// and the desktop's drag and drop exchange them), for dropped files.
//
// Whatever the source sends is untrusted: every byte is checked, nothing
// is read past `size`, and a line that is not plainly a local file's URI
// names no file at all rather than a guess at one.
#include "display/urilist.h"

#include <cstring>

namespace win16::display {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool SameNoCase(const char *a, size_t n, const std::string &b) {
  if (n != b.size())
    return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = char(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

} // namespace

bool FileUriToName(const char *uri, size_t size, const std::string &hostName,
                   std::string *name) {
  static const char kScheme[] = "file:";
  const size_t schemeLen      = sizeof kScheme - 1;
  if (size < schemeLen || !SameNoCase(uri, schemeLen, kScheme))
    return false;
  // Blanks and control bytes belong in no URI; ? and # would start a
  // query or a fragment, which no file's URI has.
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(uri[i]);
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#')
      return false;
  }
  const char *p   = uri + schemeLen;
  const char *end = uri + size;
  if (end - p >= 2 && p[0] == '/' && p[1] == '/') {
    p += 2;
    const char *host = p;
    while (p < end && *p != '/')
      ++p;
    size_t n = size_t(p - host);
    if (n != 0 && !SameNoCase(host, n, "localhost") &&
        (hostName.empty() || !SameNoCase(host, n, hostName)))
      return false;
  }
  // What is left is the absolute path (file:/path has no authority).
  if (p == end || *p != '/')
    return false;
  std::string out;
  out.reserve(size_t(end - p));
  for (; p < end; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    int hi = end - p >= 3 ? HexValue(p[1]) : -1;
    int lo = end - p >= 3 ? HexValue(p[2]) : -1;
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
      return false;
    out.push_back(char(hi * 16 + lo));
    p += 2;
  }
  *name = std::move(out);
  return true;
}

std::vector<std::string> ParseUriList(const char *data, size_t size,
                                      const std::string &hostName,
                                      size_t maxNames) {
  std::vector<std::string> names;
  const char *p   = data;
  const char *end = data + size;
  while (p < end && names.size() < maxNames) {
    const char *nl =
        static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
    const char *stop = nl ? nl : end;
    const char *next = nl ? nl + 1 : end;
    if (stop > p && stop[-1] == '\r')
      --stop;
    std::string name;
    if (stop > p && *p != '#' &&
        FileUriToName(p, size_t(stop - p), hostName, &name))
      names.push_back(std::move(name));
    p = next;
  }
  return names;
}

} // namespace win16::display
