// filedlg.h - private to the Open and Save As dialogs: their control IDs
// (the ones Windows 3.1's dialogs use, so hooks and tests can find the
// controls) and the path helpers they are built from.
#pragma once

#include "kernel/path.h"

#include <string>
#include <vector>

#define FILEDLG_IDC_PATH 0x440           // the current folder, as text
#define FILEDLG_IDC_TYPES_LABEL 0x441    // "List Files of &Type:"
#define FILEDLG_IDC_FILENAME_LABEL 0x442 // "File &Name:"
#define FILEDLG_IDC_PLACES_LABEL 0x443   // "&Places:"
#define FILEDLG_IDC_DIRS_LABEL 0x444     // "&Directories:"
#define FILEDLG_IDC_FILES 0x460          // the list of matching files
#define FILEDLG_IDC_DIRS 0x461           // the folder tree
#define FILEDLG_IDC_TYPES 0x470          // the file types (the filter)
#define FILEDLG_IDC_PLACES 0x471         // the home folder and /
#define FILEDLG_IDC_FILENAME 0x480       // the name box

namespace win16::filedlg {

// One description and pattern of an lpstrFilter list.
struct FilterEntry {
  std::string description;
  std::string pattern;
};

// Splits a filter list (pairs of strings ended by an empty string); a
// missing pattern of the last pair counts as none.
std::vector<FilterEntry> ParseFilter(const char *filter);

// True when a name matches one of the ';'-separated patterns, without
// regard to case. "*.*" matches every name, with or without a dot, as it
// did on DOS.
bool MatchesPattern(const std::string &patterns, const std::string &name);

// True for a name with '*' or '?' in it.
bool HasWildcards(const std::string &s);

// Order of names as people expect: case folded, runs of digits by value
// ("img2" before "img10"); ties are broken by the bytes.
bool NaturalLess(const std::string &a, const std::string &b);

// An absolute path with ".", ".." and repeated '/' taken out, from a
// typed text: relative to `cwd`, "~" and "~/..." from `home`.
std::string ResolvePath(const std::string &typed, const std::string &cwd,
                        const std::string &home);

// A path's root: "/"; on Windows its drive's ("C:/") or its share's
// ("//server/share/"). The dialog keeps Windows paths with '/' inside and
// shows them, and hands them on, with '\\'.
std::string RootOf(const std::string &path);
// A name in a folder, with one '/' between.
std::string JoinPath(const std::string &dir, const std::string &name);

// The folder part ("/" for a file in the root) and the last component.
using win16::kernel::DirName;
std::string BaseName(const std::string &path);

} // namespace win16::filedlg
