// urilist.h - the local file names in a text/uri-list, as a file manager
// offers dropped files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win16::display {

// The most names one drop carries; the rest of a longer list is let go.
constexpr size_t kMaxDropNames = 4096;

// The file name a `file:` URI names, %-escapes decoded; false for any
// other URI, a host other than none, "localhost" or `hostName`, a query
// or fragment, a bad escape, or a name that would hold a NUL.
bool FileUriToName(const char *uri, size_t size, const std::string &hostName,
                   std::string *name);

// The names of a list's `file:` URIs in their order, at most `maxNames`.
// Lines end in CRLF or LF (the last may end without); empty lines and
// comments (#) are skipped, and so is every line FileUriToName refuses.
std::vector<std::string> ParseUriList(const char *data, size_t size,
                                      const std::string &hostName,
                                      size_t maxNames = kMaxDropNames);

} // namespace win16::display
