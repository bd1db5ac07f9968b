// walk.cpp - the one walk along a path that the writers and the folder
// maker share: component by component, relative to folders opened one by
// one, with every symlink held to the protected-links rule.
#include "kernel/path.h"
#include "win16.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include "winsys.h" // Windows: folders made by the system's wide call
#endif

namespace {

// A folder's name _lmkdir takes: one there and not too long; errno says
// which it is not.
bool MkdirNameOk(LPCSTR lpszPath) {
  if (!lpszPath || !*lpszPath) {
    errno = ENOENT;
    return false;
  }
  if (strnlen(lpszPath, WIN16_MAX_PATH) >= WIN16_MAX_PATH) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

} // namespace

#ifndef _WIN32
namespace {

// The kernel's rule for a symlink in a sticky folder that anyone may
// write: followed only when its owner is the user or the folder's owner.
bool MayFollow(const struct stat &link, int dirfd) {
  struct stat dst;
  if (fstat(dirfd, &dst) != 0)
    return false;
  if (!(dst.st_mode & S_ISVTX) || !(dst.st_mode & S_IWOTH))
    return true;
  return link.st_uid == geteuid() || link.st_uid == dst.st_uid;
}

bool Fail(int fd, int error) {
  if (fd >= 0)
    close(fd);
  errno = error;
  return false;
}

// Folders on the way are opened only to be walked through, which needs
// no leave to read them (a home folder of mode 0711); a page's file
// system knows no such opening.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kWalkOnly = O_PATH;
#else
constexpr int kWalkOnly = O_RDONLY;
#endif

int OpenFolder(int at, const char *name, int how = kWalkOnly) {
  int fd;
  do {
    fd = openat(at, name, how | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The end of the walk: the folder reached, opened for reading when the
// caller will flush it, and the last name there.
bool Reached(int cur, bool bReadable, const std::string &done,
             const std::string &leaf, win16::kernel::PathEnd *lpEnd) {
  if (bReadable) {
    int fd = OpenFolder(cur, ".", O_RDONLY);
    if (fd < 0)
      return Fail(cur, errno);
    close(cur);
    cur = fd;
  }
  lpEnd->dirfd = cur;
  lpEnd->dir   = done.empty() ? "/" : done;
  lpEnd->leaf  = leaf;
  return true;
}

struct Part {
  std::string name;
  bool fromLink; // out of a link's text
};

// Puts a path's components on the stack, last first, so that the first
// is taken next; empty names and "." are no steps.
void Push(std::vector<Part> *todo, const std::string &path, bool fromLink) {
  size_t end = path.size();
  while (end > 0) {
    size_t slash     = path.rfind('/', end - 1);
    size_t from      = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(from, end - from);
    if (!name.empty() && name != ".")
      todo->push_back({name, fromLink});
    if (slash == std::string::npos)
      break;
    end = slash;
  }
}

} // namespace

namespace win16::kernel {

bool WalkPath(const std::string &path, bool bMake, unsigned mode,
              PathEnd *lpEnd) {
  if (path.empty())
    return Fail(-1, ENOENT);
  std::vector<Part> todo;
  Push(&todo, path, false);
  // The walked part: "" is the root, "." the current folder.
  std::string done = path[0] == '/' ? "" : ".";
  int cur          = OpenFolder(AT_FDCWD, done.empty() ? "/" : ".");
  if (cur < 0)
    return false;
  int hops = 0, made = 0;
  while (!todo.empty()) {
    Part part = todo.back();
    todo.pop_back();
    if (part.name == "..") {
      int up = OpenFolder(cur, "..");
      if (up < 0)
        return Fail(cur, errno);
      close(cur);
      cur          = up;
      size_t slash = done.rfind('/');
      std::string last =
          slash == std::string::npos ? done : done.substr(slash + 1);
      if (slash != std::string::npos && last != ".." && last != ".")
        done.erase(slash); // no link in done: going up is lexical
      else if (!done.empty())
        done += "/..";
      continue;
    }
    struct stat lst;
    if (fstatat(cur, part.name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || part.fromLink)
        return Fail(cur, errno);
      if (todo.empty()) { // a new last name
        lpEnd->exists = false;
        return Reached(cur, !bMake, done, part.name, lpEnd);
      }
      // A folder on the way: made when asked, then looked at as if it had
      // been there (another may have made it, or something else, first).
      if (!bMake)
        return Fail(cur, ENOENT);
      if (++made > 40)
        return Fail(cur, ELOOP); // what we make is taken away each time
      if (mkdirat(cur, part.name.c_str(), mode) != 0 && errno != EEXIST)
        return Fail(cur, errno);
      todo.push_back(part);
      continue;
    }
    if (S_ISLNK(lst.st_mode)) {
      char link[PATH_MAX];
      ssize_t n;
      if (++hops > 40)
        return Fail(cur, ELOOP);
      if (!MayFollow(lst, cur))
        return Fail(cur, EACCES);
      n = readlinkat(cur, part.name.c_str(), link, sizeof link - 1);
      if (n <= 0)
        return Fail(cur, n == 0 ? ENOENT : errno);
      link[n] = '\0';
      if (link[0] == '/') {
        int root = OpenFolder(AT_FDCWD, "/");
        if (root < 0)
          return Fail(cur, errno);
        close(cur);
        cur = root;
        done.clear();
      }
      Push(&todo, link, true);
      continue;
    }
    if (todo.empty()) {
      lpEnd->exists = true;
      lpEnd->st     = lst;
      return Reached(cur, !bMake, done, part.name, lpEnd);
    }
    if (!S_ISDIR(lst.st_mode))
      return Fail(cur, ENOTDIR);
    int next = OpenFolder(cur, part.name.c_str());
    if (next < 0)
      return Fail(cur, errno);
    close(cur);
    cur  = next;
    done = done + "/" + part.name;
  }
  // The path ends in the folder reached: ".", "..", or the root.
  lpEnd->exists = fstat(cur, &lpEnd->st) == 0;
  return Reached(cur, !bMake, done, "", lpEnd);
}

} // namespace win16::kernel

HFILE _lmkdir(LPCSTR lpszPath, UINT uMode) {
  if (!MkdirNameOk(lpszPath))
    return HFILE_ERROR;
  // A folder named with a slash at its end is the folder itself.
  std::string path = lpszPath;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  win16::kernel::PathEnd end;
  if (!win16::kernel::WalkPath(path, true, uMode, &end))
    return HFILE_ERROR;
  int error = 0;
  if (!end.leaf.empty()) {
    if (!end.exists && mkdirat(end.dirfd, end.leaf.c_str(), uMode) != 0 &&
        errno != EEXIST)
      error = errno;
    // What stands there now, made by us or before, must be a folder; a
    // link made meanwhile is not followed.
    struct stat st;
    if (!error &&
        fstatat(end.dirfd, end.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      error = errno;
    else if (!error && !S_ISDIR(st.st_mode))
      error = ENOTDIR;
  } else if (!S_ISDIR(end.st.st_mode)) {
    error = ENOTDIR;
  }
  close(end.dirfd);
  if (error) {
    errno = error;
    return HFILE_ERROR;
  }
  return 0;
}
#else
// Windows: no links to hold to a rule and no folder handles; the folders
// on the way are made one by one, past the drive ("C:") or the share
// ("\\server\share"). The mode has no meaning there.
namespace {

bool IsSlash(char c) {
  return c == '/' || c == '\\';
}

} // namespace

HFILE _lmkdir(LPCSTR lpszPath, UINT uMode) {
  (void)uMode;
  if (!MkdirNameOk(lpszPath))
    return HFILE_ERROR;
  std::string path = lpszPath;
  while (path.size() > 1 && IsSlash(path.back()))
    path.pop_back();
  size_t from = 0;
  if (path.size() >= 2 && path[1] == ':') {
    from = 2;
  } else if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
    size_t server = path.find_first_of("/\\", 2);
    size_t share  = server == std::string::npos
                        ? std::string::npos
                        : path.find_first_of("/\\", server + 1);
    if (share == std::string::npos)
      return 0; // a share itself is there or not: nothing to make
    from = share;
  }
  for (size_t i = from + 1; i <= path.size(); i++) {
    if (i < path.size() && !IsSlash(path[i]))
      continue;
    if (IsSlash(path[i - 1]))
      continue; // doubled slashes
    int error = win16::winsys::MakeFolder(path.substr(0, i).c_str());
    if (error) {
      errno = error;
      return HFILE_ERROR;
    }
  }
  return 0;
}
#endif
