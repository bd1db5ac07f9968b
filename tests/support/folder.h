// folder.h - a test's scratch folder: made fresh, its entries read, and
// removed whole when the test is done with it.
#pragma once

#ifdef _WIN32
#include "folder_windows.h"
#else

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// The names in the folder, sorted, without "." and ".."; none when it
// cannot be read.
inline std::vector<std::string> FolderNames(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Removes path and everything below it; links are removed, never
// followed. A folder that a test made read-only is made ours to empty
// first. True when nothing of it is left.
inline bool RemoveTree(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT;
  if (!S_ISDIR(st.st_mode))
    return unlink(path.c_str()) == 0;
  if ((st.st_mode & S_IRWXU) != S_IRWXU)
    (void)chmod(path.c_str(), st.st_mode | S_IRWXU);
  for (const std::string &name : FolderNames(path))
    RemoveTree(path + "/" + name);
  return rmdir(path.c_str()) == 0;
}

// Makes a fresh folder "/tmp/<prefix>XXXXXX" and gives its path; "" when
// it cannot.
inline std::string MakeFreshFolder(const std::string &prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? buf.data() : "";
}

#endif // _WIN32

// Removes what the folder holds and keeps the folder. True when it is
// empty.
inline bool EmptyFolder(const std::string &dir) {
  bool all = true;
  for (const std::string &name : FolderNames(dir))
    all = RemoveTree(dir + "/" + name) && all;
  return all;
}

// One test's scratch folder under /tmp, named from a prefix; removed
// whole by Remove, or at the latest when the holder goes.
class ScratchFolder {
public:
  ScratchFolder()                                 = default;
  ScratchFolder(const ScratchFolder &)            = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  ~ScratchFolder() { Remove(); }

  // Makes a fresh folder named from the prefix; false when it cannot.
  bool Make(const std::string &prefix) {
    Remove();
    path_ = MakeFreshFolder(prefix);
    return !path_.empty();
  }
  // True when no folder is held any more.
  bool Remove() {
    if (path_.empty())
      return true;
    bool gone = RemoveTree(path_);
    path_.clear();
    return gone;
  }
  const std::string &path() const { return path_; }

private:
  std::string path_;
};
