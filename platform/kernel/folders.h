// folders.h - what the file dialogs need of folders: their entries, the
// current folder, and whether a path is there. Paths are UTF-8; on
// Windows they reach the system through its wide calls, so that any name
// works whatever the ANSI code page.
#pragma once

#include <string>
#include <vector>

namespace win16::kernel {

struct FolderEntry {
  std::string name;
  bool folder = false; // a link counts as what it leads to
};

// The entries of a folder but "." and "..", in the system's order; a link
// that leads nowhere is left out. 0, or an errno value when the folder
// cannot be read.
int ListFolder(const std::string &path, std::vector<FolderEntry> *entries);
// 0 when the folder's entries can be read, else an errno value.
int CanListFolder(const std::string &path);
bool IsFolder(const std::string &path);
bool PathExists(const std::string &path);
// The current folder as the system gives it; "" when it cannot be told.
std::string CurrentFolder();
// 0 when the current folder is now path, else an errno value.
int SetCurrentFolder(const std::string &path);

} // namespace win16::kernel
