// folders.cpp - KERNEL's folder listing and current folder: POSIX calls on
// Linux, winsys's wide ones on Windows.
#include "kernel/folders.h"
#include "win16.h"

#include <cerrno>

#ifdef _WIN32
#include "winsys.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace win16::kernel {

#ifdef _WIN32

int ListFolder(const std::string &path, std::vector<FolderEntry> *entries) {
  std::vector<winsys::FolderItem> items;
  int err = winsys::ListFolder(path, &items);
  // The list is replaced even when err is nonzero, so it then holds only what winsys put in items.
  entries->clear();
  for (winsys::FolderItem &i : items)
    entries->push_back({std::move(i.name), i.folder});
  return err;
}

int CanListFolder(const std::string &path) {
  return winsys::ListFolder(path, nullptr);
}

bool IsFolder(const std::string &path) {
  return winsys::PathKind(path.c_str()) == 2;
}

// Kinds from 0 up count as present, so a folder, kind 2, passes here too.
bool PathExists(const std::string &path) {
  return winsys::PathKind(path.c_str()) >= 0;
}

std::string CurrentFolder() {
  return winsys::CurrentFolder();
}

int SetCurrentFolder(const std::string &path) {
  return winsys::SetCurrentFolder(path);
}

#else

int ListFolder(const std::string &path, std::vector<FolderEntry> *entries) {
  entries->clear();
  DIR *d = opendir(path.c_str());
  if (!d)
    return errno;
  while (struct dirent *de = readdir(d)) {
    std::string name = de->d_name;
    if (name == "." || name == "..")
      continue;
    // Joins with exactly one slash: "/tmp" and "a" give "/tmp/a", "/" and "a" give "/a". The
    // empty() test comes first because back() on an empty string is undefined.
    std::string full =
        path.empty() || path.back() != '/' ? path + "/" + name : path + name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0)
      continue; // a dangling link
    entries->push_back({name, S_ISDIR(st.st_mode)});
  }
  closedir(d);
  return 0;
}

int CanListFolder(const std::string &path) {
  DIR *d = opendir(path.c_str());
  if (!d)
    return errno;
  closedir(d);
  return 0;
}

bool IsFolder(const std::string &path) {
  struct stat st;
  // st is filled only when stat succeeds, so the mode is tested second.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string &path) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as absent.
  return stat(path.c_str(), &st) == 0;
}

std::string CurrentFolder() {
  std::vector<char> buf(WIN16_MAX_PATH);
  // getcwd fails when the path and its NUL exceed the buffer, which gives "". Otherwise the text
  // is copied into the returned string before buf goes.
  return getcwd(buf.data(), buf.size()) ? buf.data() : std::string();
}

int SetCurrentFolder(const std::string &path) {
  return chdir(path.c_str()) == 0 ? 0 : errno;
}

#endif

} // namespace win16::kernel
