// winsys.h - the Windows services the stand-in needs on 64-bit Windows,
// in its own terms: UTF-8 paths, C runtime descriptors, plain types.
// kernel/win32/winsys.cpp is the one file that includes the system's
// <windows.h> (our own headers declare the same names); it includes no
// header of ours but this one.
#pragma once
#ifdef _WIN32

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
// Calls onEnd (from another thread) on Ctrl+C, Ctrl+Break, closing the
// console or the end of the session.
void WatchEndRequests(void (*onEnd)());
// Calls it for the system's end of the session (a window's message).
void RaiseEndRequest();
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

} // namespace win16::winsys

#endif
