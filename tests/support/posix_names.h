// posix_names.h - the few POSIX calls the tests make that Windows' C
// runtime spells otherwise, so that the same tests build there: a folder
// made with a mode (Windows folders have none), a full path (Windows
// paths have no links to resolve), and the environment set and unset.
// Nothing on other systems.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

inline int mkdir(const char *path, int /*mode*/) {
  return _mkdir(path);
}
inline char *realpath(const char *path, char *resolved) {
  return _fullpath(resolved, path, PATH_MAX);
}
// "NAME=" takes the variable out of the environment.
inline int unsetenv(const char *name) {
  return _putenv((std::string(name) + "=").c_str()) == 0 ? 0 : -1;
}
inline int setenv(const char *name, const char *value, int overwrite) {
  if (!overwrite && getenv(name))
    return 0;
  return _putenv((std::string(name) + "=" + value).c_str()) == 0 ? 0 : -1;
}
#endif
