// folder.h - the entries of a test's scratch folder.
#pragma once

#include <dirent.h>

#include <algorithm>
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
