// winsys.cpp - the stand-in's one door to the Windows API (winsys.h says
// why it is the only file that includes <windows.h>). Every call at this
// boundary is a wide one, so any file name works whatever the ANSI code
// page; UTF-8 is converted here and nowhere else.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>

#include "../../internal/winsys.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace win16::winsys {

namespace {

std::wstring Wide(const char *s) {
  if (!s)
    return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 0)
    return std::wstring();
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  w.resize(size_t(n - 1));
  return w;
}

std::string Narrow(const wchar_t *w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return std::string();
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  s.resize(size_t(n - 1));
  return s;
}

HANDLE Handle(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void (*g_onEnd)() = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  if (g_onEnd)
    g_onEnd();
  return TRUE; // the program ends itself, saving its settings first
}

} // namespace

int OpenFile(const char *path, bool read, bool write, Create how) {
  std::wstring w = Wide(path);
  if (w.empty())
    return -1;
  DWORD access      = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
  DWORD disposition = how == Create::No         ? OPEN_EXISTING
                      : how == Create::Truncate ? CREATE_ALWAYS
                      : how == Create::New      ? CREATE_NEW
                                                : OPEN_ALWAYS;
  HANDLE h          = CreateFileW(w.c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return -1;
  int flags = _O_BINARY | (read && write ? _O_RDWR
                           : write       ? _O_WRONLY
                                         : _O_RDONLY);
  int fd    = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0)
    CloseHandle(h);
  return fd;
}

bool PutInPlace(const char *from, const char *to) {
  std::wstring f = Wide(from), t = Wide(to);
  return !f.empty() && !t.empty() &&
         MoveFileExW(f.c_str(), t.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool FlushFile(int fd) {
  HANDLE h = Handle(fd);
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

bool RemoveFile(const char *path) {
  std::wstring w = Wide(path);
  return !w.empty() && DeleteFileW(w.c_str());
}

int PathKind(const char *path) {
  std::wstring w = Wide(path);
  DWORD a = w.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? -1 : -2;
  }
  if (a & FILE_ATTRIBUTE_DIRECTORY)
    return 2;
  return a & FILE_ATTRIBUTE_DEVICE ? 0 : 1;
}

bool IsRegularFile(int fd) {
  HANDLE h = Handle(fd);
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

bool MayWrite(const char *path) {
  std::wstring w = Wide(path);
  DWORD a = w.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_READONLY);
}

bool SameFile(int fd, const char *path) {
  BY_HANDLE_FILE_INFORMATION a, b;
  HANDLE h = Handle(fd);
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &a))
    return false;
  std::wstring w = Wide(path);
  HANDLE o       = CreateFileW(
            w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (o == INVALID_HANDLE_VALUE)
    return false;
  bool ok = GetFileInformationByHandle(o, &b);
  CloseHandle(o);
  return ok && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool TryLock(int fd) {
  HANDLE h      = Handle(fd);
  OVERLAPPED at = {};
  return h != INVALID_HANDLE_VALUE &&
         LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    MAXDWORD, MAXDWORD, &at);
}

std::string ModulePath() {
  std::wstring w(512, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &w[0], DWORD(w.size()));
    if (n == 0)
      return std::string();
    if (n < w.size()) {
      w.resize(n);
      return Narrow(w.c_str());
    }
    w.resize(w.size() * 2);
  }
}

std::string UserFolder(const char *which, const char *sub) {
  const wchar_t *base = _wgetenv(Wide(which).c_str());
  if (!base || !*base)
    return std::string();
  std::wstring dir = std::wstring(base) + L"\\" + Wide(sub);
  CreateDirectoryW(dir.c_str(), nullptr);
  return Narrow(dir.c_str());
}

bool FolderWritable(const std::string &dir) {
  std::wstring probe =
      Wide(dir.c_str()) + L"\\.~w" + std::to_wstring(GetCurrentProcessId());
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(h);
  return true;
}

std::string Environment(const char *name) {
  const wchar_t *value = _wgetenv(Wide(name).c_str());
  return value ? Narrow(value) : std::string();
}

int MakeFolder(const char *path) {
  std::wstring w = Wide(path);
  if (CreateDirectoryW(w.c_str(), nullptr))
    return 0;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    DWORD attributes = GetFileAttributesW(w.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? 0
               : ENOTDIR;
  }
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND)
    return ENOENT;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
    return EACCES;
  if (error == ERROR_FILENAME_EXCED_RANGE)
    return ENAMETOOLONG;
  if (error == ERROR_DISK_FULL)
    return ENOSPC;
  return EIO;
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int n           = 0;
  wchar_t **argvW = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argvW)
    return args;
  for (int i = 0; i < n; ++i)
    args.push_back(Narrow(argvW[i]));
  LocalFree(argvW);
  return args;
}

void WatchEndRequests(void (*onEnd)()) {
  g_onEnd = onEnd;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::vector<Drive> Drives() {
  std::vector<Drive> drives;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i)))
      continue;
    Drive d;
    d.letter          = char('a' + i);
    wchar_t root[]    = {wchar_t(L'A' + i), L':', L'\\', 0};
    d.removable       = GetDriveTypeW(root) == DRIVE_REMOVABLE;
    wchar_t name[261] = {};
    if (!d.removable && GetVolumeInformationW(root, name, 261, nullptr, nullptr,
                                              nullptr, nullptr, 0))
      d.label = Narrow(name);
    drives.push_back(d);
  }
  return drives;
}

uint32_t LowerCase(uint32_t cp) {
  if (cp > 0xFFFF)
    return cp;
  wchar_t c[2] = {wchar_t(cp), 0};
  CharLowerBuffW(c, 1);
  return c[0];
}

void RaiseEndRequest() {
  if (g_onEnd)
    g_onEnd();
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

} // namespace win16::winsys
