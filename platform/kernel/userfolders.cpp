// userfolders.cpp - the user's home and configuration folders, and
// whether a folder takes new files: one rule for the file dialogs and the
// program, which 3.1 (one disk, no users) never needed.
#include "win16.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include "winsys.h" // Windows: the folders the system names
#else
#include <pwd.h>
#endif

namespace {

// Copies path into the caller's buffer; 0 and "" when it does not fit.
int CopyOut(const std::string &path, LPSTR lpszBuffer, int cbBuffer) {
  if (!lpszBuffer || cbBuffer <= 0)
    return 0;
  if (path.size() + 1 > size_t(cbBuffer)) {
    lpszBuffer[0] = '\0';
    return 0;
  }
  memcpy(lpszBuffer, path.c_str(), path.size() + 1);
  return int(path.size());
}

#ifndef _WIN32
// A relative or empty value says nothing about where a folder is, so it
// counts as unset.
bool Absolute(const char *lpsz) {
  return lpsz && lpsz[0] == '/';
}

std::string Home() {
  const char *env = getenv("HOME");
  if (Absolute(env))
    return env;
  struct passwd *pw = getpwuid(getuid());
  if (pw && Absolute(pw->pw_dir))
    return pw->pw_dir;
  return "/";
}

#endif

} // namespace

#ifdef _WIN32
// Windows: the home is %USERPROFILE%, the configuration folder %APPDATA%;
// either unset gives none.
int GetUserHomeFolder(LPSTR lpszBuffer, int cbBuffer) {
  return CopyOut(win16::winsys::Environment("USERPROFILE"), lpszBuffer,
                 cbBuffer);
}

int GetUserConfigFolder(LPSTR lpszBuffer, int cbBuffer) {
  return CopyOut(win16::winsys::Environment("APPDATA"), lpszBuffer, cbBuffer);
}

// A folder takes new files when one can be made there: Windows' leaves
// are its own, and no mode bits tell them.
BOOL IsFolderWritable(LPCSTR lpszPath) {
  return lpszPath && win16::winsys::PathKind(lpszPath) == 2 &&
         win16::winsys::FolderWritable(lpszPath);
}
#else
int GetUserHomeFolder(LPSTR lpszBuffer, int cbBuffer) {
  return CopyOut(Home(), lpszBuffer, cbBuffer);
}

int GetUserConfigFolder(LPSTR lpszBuffer, int cbBuffer) {
  const char *env = getenv("XDG_CONFIG_HOME");
  if (Absolute(env))
    return CopyOut(env, lpszBuffer, cbBuffer);
  std::string home = Home();
  return CopyOut(home == "/" ? "/.config" : home + "/.config", lpszBuffer,
                 cbBuffer);
}

// The program is never set-user-ID, so the real IDs that access() asks
// about are the ones its writes run under; a read-only file system counts
// as not writable, as a write would find it.
BOOL IsFolderWritable(LPCSTR lpszPath) {
  struct stat st;
  return lpszPath && stat(lpszPath, &st) == 0 && S_ISDIR(st.st_mode) &&
         access(lpszPath, W_OK | X_OK) == 0;
}
#endif
