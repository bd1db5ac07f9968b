// winsys.h - the Windows services the stand-in needs on 64-bit Windows,
// in its own terms: UTF-8 paths, C runtime descriptors, plain types.
// kernel/win32/winsys.cpp is the one file that includes the system's
// <windows.h> (our own headers declare the same names); it includes no
// header of ours but this one.
#pragma once
#ifdef _WIN32

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win16::winsys {

enum class Create { No, Truncate, New, Always };

// Opens a file in binary mode, shared for reading, writing and deletion
// so that a replace by rename works while it is open; a descriptor, or
// -1 (also for a folder).
int OpenFile(const char *path, bool read, bool write, Create how);
// Puts from in place of to, replacing it, through to the disk.
bool PutInPlace(const char *from, const char *to);
bool FlushFile(int fd);
bool RemoveFile(const char *path);
// What a path names: -1 nothing, 0 something else, 1 a regular file, 2 a
// folder; -2 when it cannot be told.
int PathKind(const char *path);
bool IsRegularFile(int fd);
bool MayWrite(const char *path);
// Whether fd is still the file path names (by volume and file index: the
// C runtime's device and inode numbers identify nothing).
bool SameFile(int fd, const char *path);
// Takes the whole file's lock without waiting; false when another holds it.
bool TryLock(int fd);
// The running program's path.
std::string ModulePath();
// A folder of the user's (APPDATA, LOCALAPPDATA), made when missing.
std::string UserFolder(const char *which, const char *sub);
// Whether a new file can be made in a folder.
bool FolderWritable(const std::string &dir);
// An environment variable's value in UTF-8; "" when unset.
std::string Environment(const char *name);
// Makes one folder; 0 when it is made or a folder stands there already,
// else an errno value.
int MakeFolder(const char *path);
// The command line's arguments in UTF-8.
std::vector<std::string> Arguments();
// Puts them in place of main's argc and argv, which the C runtime made in
// the ANSI code page; kept for the program's life.
void UseArguments(int *argc, char ***argv);
// Calls onEnd (from another thread) on Ctrl+C, Ctrl+Break, closing the
// console or the end of the session; endNow when the session ends at once.
void WatchEndRequests(void (*onEnd)(), void (*endNow)() = nullptr);
// Calls onEnd for the system's end of the session (a window's message).
void RaiseEndRequest();
// The session ends now (WM_ENDSESSION): the system may end the process as
// soon as the message is answered, so endNow does what the end needs
// before this returns; without one, as RaiseEndRequest.
void EndSessionNow();
// Watches the system's messages to the program from the calling thread,
// which must take its window messages (a hidden window gets them):
// EndSessionNow at WM_ENDSESSION, onDeactivated when another program
// becomes the active one. False when the window cannot be made.
bool WatchSystem(void (*onDeactivated)());
// The drives there are, A: first, with their volume labels.
struct Drive {
  char letter    = 'a';
  bool removable = false; // a floppy drive: no label is asked for
  std::string label;
};
std::vector<Drive> Drives();

// A character's lower case, as the system folds it.
uint32_t LowerCase(uint32_t cp);

// The process id, for unique names.
unsigned long ProcessId();

// --- Child processes of the same program, and what they share (the
// converter's batch workers). Handles are the system's, as integers.

// Memory to share with child processes, zeroed: a view of size bytes,
// its handle in *handle; nullptr when there is none.
void *MapShared(size_t size, uintptr_t *handle);
// The view of a mapping a parent handed down; nullptr when it names none.
void *MapHandedDown(uintptr_t handle);
void Unmap(void *view);
// A pipe, its ends C runtime descriptors (binary) that no child inherits
// but as StartSelf is told.
bool MakePipe(int fds[2]);
// The system's handle behind a descriptor.
uintptr_t HandleOf(int fd);
// A descriptor for a handle handed down, for writing or reading; -1.
int DescriptorOf(uintptr_t handle, bool write);
// This process, as a handle that a child can wait on.
uintptr_t SelfForChildren();
struct Child {
  uintptr_t process = 0;
  unsigned long id  = 0;
};
// Starts this program again with these arguments (UTF-8), without a
// console window of its own; of the handles made here, it inherits those
// named alone.
bool StartSelf(const std::vector<std::string> &args,
               const std::vector<uintptr_t> &inherit, Child *child);
// Waits at most timeoutMs (-1: no limit) for a process to end; true with
// its exit code once it has.
bool WaitForEnd(uintptr_t process, int timeoutMs, unsigned long *code);
void Kill(uintptr_t process);
void CloseSystemHandle(uintptr_t handle);
// Ends this process at once, whatever its other threads do.
[[noreturn]] void EndNow(unsigned code);
// A file for scratch data, gone when closed: a read-write descriptor.
int ScratchFile();
// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string &dir);
// A folder's entry, and whether it is a folder itself.
struct FolderItem {
  std::string name;
  bool folder = false;
};
// The entries of a folder, "." and ".." left out, into *items unless it
// is nullptr; 0, or an errno value when the folder cannot be read.
int ListFolder(const std::string &dir, std::vector<FolderItem> *items);
// The current folder; "" when it cannot be told.
std::string CurrentFolder();
// 0 when the current folder is now dir, else an errno value.
int SetCurrentFolder(const std::string &dir);
// What a path leads to, for telling whether two paths are one file: an
// existing file by its volume and file index, otherwise the full path as
// the system folds its case.
std::string FileKey(const char *path);
// Whether a descriptor is a console that takes the terminal's escapes
// (turned on here when it can be).
bool ConsoleTakesEscapes(int fd);
// Calls onEvent (from another thread) on Ctrl+C or Ctrl+Break (kind 0)
// and on the console's closing or the session's end (kind 1); the system
// ends the process once onEvent returns from kind 1. nullptr stops.
void WatchConsole(void (*onEvent)(int kind));

// --- For the tests, which press Ctrl+C as a user would: a console of
// this process's own (in place of any it had), a program started in it
// from a whole command line with this process's standard descriptors,
// and Ctrl+C for every process attached to it.
bool NewConsole();
bool StartCommandLine(const std::string &line, Child *child);
bool PressCtrlC();

} // namespace win16::winsys

#endif
