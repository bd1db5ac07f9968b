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

// An empty result stands for both a null input and a failed conversion, so the callers here that
// test w.empty() cover both cases with one check.
std::wstring Wide(const char *s) {
  if (!s)
    return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 0)
    return std::wstring();
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  // The length -1 makes the count include the terminator: "abc" gives n = 4, and the string is cut
  // to 3 so that size() and appending work as usual.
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

// The errno value that tells the same as a system error.
int ErrnoOf(DWORD error) {
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
      error == ERROR_INVALID_NAME)
    return ENOENT;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
    return EACCES;
  if (error == ERROR_DIRECTORY)
    return ENOTDIR;
  if (error == ERROR_FILENAME_EXCED_RANGE)
    return ENAMETOOLONG;
  if (error == ERROR_DISK_FULL)
    return ENOSPC;
  // Any error not listed above ends here; a sharing violation, for one, is reported as EIO.
  return EIO;
}

// The handle is only borrowed: the descriptor still owns it, so callers must not close it. A bad
// descriptor gives -1, which is INVALID_HANDLE_VALUE.
HANDLE Handle(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void (*g_onEnd)()  = nullptr;
void (*g_endNow)() = nullptr;

// The system calls this on a thread of its own, not on the program's main thread, so whatever
// g_onEnd does must be fit to run beside it.
BOOL WINAPI OnConsoleEvent(DWORD) {
  if (g_onEnd)
    g_onEnd();
  return TRUE; // the program ends itself, saving its settings first
}

void (*g_onConsole)(int) = nullptr;

// Tells the callback 0 for Ctrl+C or Ctrl+Break and 1 for the other events, such as the console
// being closed. FALSE passes the event on to the next handler.
BOOL WINAPI OnConsoleKind(DWORD event) {
  // Read once into a local, because WatchConsole may clear the global on another thread between
  // the test and the call.
  void (*onEvent)(int) = g_onConsole;
  if (!onEvent)
    return FALSE;
  onEvent(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 0 : 1);
  return TRUE;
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
  // Sharing includes deletion, so the file can still be renamed or removed by others while this
  // descriptor is open.
  HANDLE h          = CreateFileW(w.c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return -1;
  int flags = _O_BINARY | (read && write ? _O_RDWR
                           : write       ? _O_WRONLY
                                         : _O_RDONLY);
  int fd    = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  // On success the descriptor owns the handle and _close ends both; only when no descriptor was
  // made must the handle be closed here.
  if (fd < 0)
    CloseHandle(h);
  return fd;
}

// Replaces an existing target, and returns only once the move has reached the disk. Copying is not
// allowed as a fallback, so both names must be on the same volume or the move fails.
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

// Gives 2 for a folder, 1 for a file, 0 for a device, -1 when nothing is there and -2 when the
// system will not say, as when access is denied. IsFolderWritable relies on the 2.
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

// Looks at the read-only attribute alone. Access rights are not asked about, so true does not
// promise that opening the file for writing will succeed.
bool MayWrite(const char *path) {
  std::wstring w = Wide(path);
  DWORD a = w.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_READONLY);
}

// Compares volume serial and file index rather than names, so two hard links to one file count as
// the same. A path that cannot be opened gives false.
bool SameFile(int fd, const char *path) {
  BY_HANDLE_FILE_INFORMATION a, b;
  HANDLE h = Handle(fd);
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &a))
    return false;
  std::wstring w = Wide(path);
  // Access 0 asks only for the file's attributes, which needs no right to read its contents.
  // Without the backup flag a folder is not opened, so a folder's path gives false.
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

// Locks the largest possible range from offset 0 and returns at once if another handle holds it.
// Nothing here unlocks: the lock lasts until the file is closed.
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
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (512,
    // then 1024) and the call is made again.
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
  // The result is not checked, since the folder usually exists already. Only the last level is
  // made, and the path is returned whether or not the folder is there.
  CreateDirectoryW(dir.c_str(), nullptr);
  return Narrow(dir.c_str());
}

// Tries it by making a file, since that also takes access rights into account. The process ID in
// the name keeps two running programs apart, CREATE_NEW leaves an existing file alone, and the
// probe vanishes when its handle closes.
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

// An unset variable and an empty one both come back as "", which GetUserHomeFolder and
// GetUserConfigFolder pass on as length 0.
std::string Environment(const char *name) {
  const wchar_t *value = _wgetenv(Wide(name).c_str());
  return value ? Narrow(value) : std::string();
}

// Returns the errno value instead of setting errno. A folder already there counts as success,
// which lets _lmkdir call this for each prefix: for "C:\a\b" first "C:\a", then "C:\a\b". A file
// of that name gives ENOTDIR.
int MakeFolder(const char *path) {
  std::wstring w = Wide(path);
  if (CreateDirectoryW(w.c_str(), nullptr))
    return 0;
  // Must be read before GetFileAttributesW, which may overwrite the last error.
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    DWORD attributes = GetFileAttributesW(w.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? 0
               : ENOTDIR;
  }
  return ErrnoOf(error);
}

void UseArguments(int *argc, char ***argv) {
  // Static, because the caller's argv points into these strings after the return. A second call
  // replaces them and makes the earlier pointers invalid.
  static std::vector<std::string> args;
  static std::vector<char *> pointers;
  args = Arguments();
  // With no arguments to be had, argc and argv keep the values the C runtime gave.
  if (args.empty())
    return;
  pointers.clear();
  for (std::string &a : args)
    pointers.push_back(&a[0]);
  // argv[argc] must be null, as main's callers expect; argc is taken from args and so does not
  // count it.
  pointers.push_back(nullptr);
  *argc = int(args.size());
  *argv = pointers.data();
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int n           = 0;
  wchar_t **argvW = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argvW)
    return args;
  for (int i = 0; i < n; ++i)
    args.push_back(Narrow(argvW[i]));
  // The pointers and their texts are one block, so this single call frees them all, after the
  // copies are made.
  LocalFree(argvW);
  return args;
}

void WatchEndRequests(void (*onEnd)(), void (*endNow)()) {
  // Both pointers are stored before the handler is registered, as an event may arrive right after
  // that.
  g_onEnd  = onEnd;
  g_endNow = endNow;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::vector<Drive> Drives() {
  std::vector<Drive> drives;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 is drive A: a mask of 12 (bits 2 and 3) lists c and d.
    if (!(mask & (1u << i)))
      continue;
    Drive d;
    d.letter          = char('a' + i);
    wchar_t root[]    = {wchar_t(L'A' + i), L':', L'\\', 0};
    d.removable       = GetDriveTypeW(root) == DRIVE_REMOVABLE;
    wchar_t name[261] = {};
    // A removable drive may have no medium in it, so its volume is not asked for a label.
    if (!d.removable && GetVolumeInformationW(root, name, 261, nullptr, nullptr,
                                              nullptr, nullptr, 0))
      d.label = Narrow(name);
    drives.push_back(d);
  }
  return drives;
}

uint32_t LowerCase(uint32_t cp) {
  // A code point above 0xFFFF does not fit in one wchar_t and comes back unchanged.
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

// Falls back to the ordinary end request when no endNow was given to WatchEndRequests.
void EndSessionNow() {
  if (g_endNow)
    g_endNow();
  else
    RaiseEndRequest();
}

namespace {

void (*g_onDeactivated)() = nullptr;

// The system sends the end of the session and the change of the active
// program to every top-level window, and sent messages never reach a
// message hook: a hidden window of its own takes them.
LRESULT CALLBACK SystemWatchProc(HWND hwnd, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  // Only agrees that the session may end. Another program may still refuse, so nothing is shut
  // down until WM_ENDSESSION arrives with wParam set.
  if (message == WM_QUERYENDSESSION)
    return TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam)
      EndSessionNow();
    return 0;
  }
  if (message == WM_ACTIVATEAPP && !wParam && g_onDeactivated)
    g_onDeactivated();
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

// One window serves the whole process: later calls only change the callback, and null turns it
// off. The window belongs to the thread of the first call, which must keep handling messages for
// the notices to arrive.
bool WatchSystem(void (*onDeactivated)()) {
  static HWND watch = nullptr;
  g_onDeactivated   = onDeactivated;
  if (watch)
    return true;
  WNDCLASSW wc{};
  wc.lpfnWndProc   = SystemWatchProc;
  wc.hInstance     = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Win16SystemWatch";
  RegisterClassW(&wc);
  // Never shown, but a true top-level window: a message-only window would not get broadcast
  // messages.
  watch = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                          nullptr, nullptr, wc.hInstance, nullptr);
  return watch != nullptr;
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

namespace {

// Starts a process that inherits the inheritable handles.
bool Launch(const wchar_t *exe, std::wstring *line, DWORD flags,
            STARTUPINFOW *si, Child *child) {
  PROCESS_INFORMATION pi;
  // CreateProcessW may write into the command line, so it needs the string's own changeable
  // buffer.
  if (!CreateProcessW(exe, &(*line)[0], nullptr, nullptr, TRUE, flags, nullptr,
                      nullptr, si, &pi))
    return false;
  CloseHandle(pi.hThread);
  // The caller now owns the process handle and gives it back through CloseSystemHandle.
  child->process = reinterpret_cast<uintptr_t>(pi.hProcess);
  child->id      = pi.dwProcessId;
  return true;
}

} // namespace

void *MapShared(size_t size, uintptr_t *handle) {
  // Memory backed by the paging file, with the size passed in two halves: 5 GiB is high 1, low
  // 0x40000000. The handle is not inheritable yet; StartSelf makes it so for the child that maps
  // it with MapHandedDown.
  HANDLE h =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                         DWORD(uint64_t(size) >> 32), DWORD(size), nullptr);
  if (!h)
    return nullptr;
  void *view = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (!view) {
    CloseHandle(h);
    return nullptr;
  }
  *handle = reinterpret_cast<uintptr_t>(h);
  return view;
}

// An inherited handle has the same number in the child, so the number is all that needs passing.
// Length 0 maps the whole section.
void *MapHandedDown(uintptr_t handle) {
  return MapViewOfFile(reinterpret_cast<HANDLE>(handle), FILE_MAP_ALL_ACCESS, 0,
                       0, 0);
}

void Unmap(void *view) {
  if (view)
    UnmapViewOfFile(view);
}

bool MakePipe(int fds[2]) {
  HANDLE r, w;
  if (!CreatePipe(&r, &w, nullptr, 0))
    return false;
  fds[0] =
      _open_osfhandle(reinterpret_cast<intptr_t>(r), _O_RDONLY | _O_BINARY);
  fds[1] =
      _open_osfhandle(reinterpret_cast<intptr_t>(w), _O_WRONLY | _O_BINARY);
  if (fds[0] >= 0 && fds[1] >= 0)
    return true;
  // Each end is closed by whoever owns it: the descriptor if one was made, otherwise the bare
  // handle.
  if (fds[0] >= 0)
    _close(fds[0]);
  else
    CloseHandle(r);
  if (fds[1] >= 0)
    _close(fds[1]);
  else
    CloseHandle(w);
  return false;
}

uintptr_t HandleOf(int fd) {
  return uintptr_t(_get_osfhandle(fd));
}

// On success the descriptor takes the handle over, so close it with _close and not with
// CloseSystemHandle as well.
int DescriptorOf(uintptr_t handle, bool write) {
  return _open_osfhandle(intptr_t(handle),
                         (write ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
}

uintptr_t SelfForChildren() {
  HANDLE h = nullptr;
  // GetCurrentProcess gives a pseudo handle that would mean the child itself when used there, so a
  // real one is made. SYNCHRONIZE lets a child wait for this process to end and do nothing more to
  // it.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                       GetCurrentProcess(), &h, SYNCHRONIZE, FALSE, 0))
    return 0;
  return reinterpret_cast<uintptr_t>(h);
}

bool StartSelf(const std::vector<std::string> &args,
               const std::vector<uintptr_t> &inherit, Child *child) {
  std::wstring exe = Wide(ModulePath().c_str());
  if (exe.empty())
    return false;
  // The arguments are plain words: quotes only for the program's path.
  std::wstring line = L"\"" + exe + L"\"";
  for (const std::string &a : args)
    line += L" " + Wide(a.c_str());
  // Made inheritable for this one start alone, so that no other child
  // holds a pipe's end open; one thread starts the children.
  for (uintptr_t h : inherit)
    SetHandleInformation(reinterpret_cast<HANDLE>(h), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  STARTUPINFOW si = {};
  si.cb           = sizeof si;
  bool ok         = Launch(exe.c_str(), &line, CREATE_NO_WINDOW, &si, child);
  // Done whether or not the start succeeded, so that a later child does not inherit these handles.
  for (uintptr_t h : inherit)
    SetHandleInformation(reinterpret_cast<HANDLE>(h), HANDLE_FLAG_INHERIT, 0);
  return ok;
}

bool NewConsole() {
  // A process can have only one console, so the old one must go before a new one can be made.
  FreeConsole();
  return AllocConsole();
}

bool StartCommandLine(const std::string &line, Child *child) {
  std::wstring w  = Wide(line.c_str());
  STARTUPINFOW si = {};
  si.cb           = sizeof si;
  // The C runtime's standard descriptors (those this process was given,
  // not the new console's) are the program's standard handles.
  si.dwFlags     = STARTF_USESTDHANDLES;
  HANDLE *ends[] = {&si.hStdInput, &si.hStdOutput, &si.hStdError};
  // The copies are made inheritable, which the descriptors' own handles need not be. One that
  // cannot be copied is passed as null.
  for (int fd = 0; fd < 3; fd++)
    if (!DuplicateHandle(GetCurrentProcess(), Handle(fd), GetCurrentProcess(),
                         ends[fd], 0, TRUE, DUPLICATE_SAME_ACCESS))
      *ends[fd] = nullptr;
  bool ok = !w.empty() && Launch(nullptr, &w, 0, &si, child);
  // The child has its own copies by now. Keeping these open would hold a pipe's end, and its
  // reader would never see the end of the data.
  for (HANDLE *h : ends)
    if (*h)
      CloseHandle(*h);
  return ok;
}

bool PressCtrlC() {
  // Group 0 means every process on this console, this one included, so a handler set by
  // WatchConsole is called here too.
  return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

// A negative timeout waits without limit and 0 only looks. On false, *code is left as it was; the
// process handle stays open either way.
bool WaitForEnd(uintptr_t process, int timeoutMs, unsigned long *code) {
  HANDLE h = reinterpret_cast<HANDLE>(process);
  if (WaitForSingleObject(h, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs)) !=
      WAIT_OBJECT_0)
    return false;
  DWORD c = 0;
  GetExitCodeProcess(h, &c);
  *code = c;
  return true;
}

void Kill(uintptr_t process) {
  TerminateProcess(reinterpret_cast<HANDLE>(process), 1);
}

void CloseSystemHandle(uintptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

void EndNow(unsigned code) {
  // Ends at once: no destructors, atexit functions or DLL detach calls run, so anything to be
  // saved must be saved before.
  TerminateProcess(GetCurrentProcess(), code);
  ExitProcess(code); // not reached
}

int ScratchFile() {
  wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW creates the file to reserve the name. That is why it is
  // reopened with CREATE_ALWAYS below, and deleted by hand if that fails.
  if (!GetTempPathW(MAX_PATH + 1, dir) ||
      !GetTempFileNameW(dir, L"vst", 0, name))
    return -1;
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0)
    CloseHandle(h);
  return fd;
}

// A folder that cannot be listed looks the same as an empty one here; ListFolder tells them apart.
std::vector<std::string> FolderNames(const std::string &dir) {
  std::vector<FolderItem> items;
  std::vector<std::string> names;
  (void)ListFolder(dir, &items);
  for (FolderItem &item : items)
    names.push_back(std::move(item.name));
  return names;
}

// Returns 0 or an errno value. A null items only checks that the folder can be listed; otherwise
// the list is cleared first, even if the call then fails. Names come in the file system's order,
// unsorted.
int ListFolder(const std::string &dir, std::vector<FolderItem> *items) {
  if (items)
    items->clear();
  std::wstring pattern = Wide(dir.c_str());
  if (pattern.empty())
    return ENOENT;
  // "C:\a" becomes "C:\a\*", while "C:\" gets no second separator.
  if (pattern.back() != L'\\' && pattern.back() != L'/')
    pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A drive's empty root has not even "." to find.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
      return 0;
    return ErrnoOf(error);
  }
  if (items) {
    do {
      std::wstring n = found.cFileName;
      if (n != L"." && n != L"..")
        items->push_back({Narrow(n.c_str()), (found.dwFileAttributes &
                                              FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(h, &found));
  }
  FindClose(h);
  return 0;
}

std::string CurrentFolder() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0)
    return std::string();
  std::wstring w(n, L'\0');
  DWORD got = GetCurrentDirectoryW(n, &w[0]);
  // The first call counts the terminator and the second does not: "C:\a" gives 5, then 4. A result
  // of n or more means the folder changed to a longer one in between.
  if (got == 0 || got >= n)
    return std::string();
  w.resize(got);
  return Narrow(w.c_str());
}

int SetCurrentFolder(const std::string &dir) {
  std::wstring w = Wide(dir.c_str());
  if (w.empty())
    return ENOENT;
  return SetCurrentDirectoryW(w.c_str()) ? 0 : ErrnoOf(GetLastError());
}

// Names for one file give equal keys: by volume and index when it can be opened, otherwise by its
// full path in lower case with backslashes. The "file " and "name " prefixes keep the two kinds
// from matching. A key taken before a file exists differs from the one taken after.
std::string FileKey(const char *path) {
  std::wstring w = Wide(path);
  if (w.empty())
    return std::string();
  // The backup flag is what allows a folder to be opened, so folders get a key by index too.
  HANDLE h = CreateFileW(
      w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (ok)
      return "file " + std::to_string(info.dwVolumeSerialNumber) + ":" +
             std::to_string((uint64_t(info.nFileIndexHigh) << 32) |
                            info.nFileIndexLow);
  }
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n > 0) {
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
    full.resize(n);
    w = full;
  }
  for (wchar_t &c : w)
    if (c == L'/')
      c = L'\\';
  if (!w.empty())
    CharLowerBuffW(&w[0], DWORD(w.size()));
  return "name " + Narrow(w.c_str());
}

// Has a side effect: where the mode is off it is turned on, and it stays on. A file or pipe has no
// console mode and gives false.
bool ConsoleTakesEscapes(int fd) {
  HANDLE h   = Handle(fd);
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode))
    return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
         SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void WatchConsole(void (*onEvent)(int kind)) {
  // Set before the handler is added, so the first event finds it; when null is stored, a call
  // still arriving returns FALSE.
  g_onConsole = onEvent;
  if (onEvent)
    SetConsoleCtrlHandler(OnConsoleKind, TRUE);
  else
    SetConsoleCtrlHandler(OnConsoleKind, FALSE);
}

} // namespace win16::winsys
