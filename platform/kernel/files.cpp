// files.cpp - DOS-style file handles over POSIX descriptors.
//
// An HFILE is the descriptor itself; only descriptors opened here are
// accepted. Transfers loop over partial counts and EINTR, so a count below
// the one asked for means end of file (read) or a full disk (write), and
// 0xFFFF means an error; the two never overlap. A read that waits on a
// pipe gives up, as an error, once the process is asked to end.
#include "kernel/ending.h"
#include "hooks.h"
#include "kernel/kstate.h"
#include "kernel/path.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#ifdef _WIN32
#include "winsys.h" // Windows: opened, flushed and replaced by the system
#else
#include <poll.h>
#include <pthread.h>
#endif
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT kError = 0xFFFF;

// Each open handle, and whether it is a regular file (its kind is fixed
// once open, and asking again costs a call per read in the page).
std::map<int, bool> &OpenFiles() {
  static std::map<int, bool> s;
  return s;
}

bool Known(HFILE h) {
  return h >= 0 && OpenFiles().count(h) != 0;
}

bool PathOk(LPCSTR p) {
  return p && *p && strnlen(p, WIN16_MAX_PATH) < WIN16_MAX_PATH;
}

HFILE Register(int fd) {
  if (fd < 0)
    return HFILE_ERROR;
  struct stat st;
  // Folders and other non-files are not files to this API.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return HFILE_ERROR;
  }
  try {
    OpenFiles()[fd] = S_ISREG(st.st_mode);
  } catch (const std::bad_alloc &) {
    close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

// Waits until fd has something to read (or its end), giving up when the
// process is asked to end. The end signals are held back between the
// look at the flag and the wait, so one that comes in between still ends
// the wait instead of being missed. Windows' pipes are read as they block.
#ifndef _WIN32
bool WaitReadable(int fd) {
#ifdef __EMSCRIPTEN__
  // A page has no signals (nor ppoll): nothing asks to end meanwhile.
  struct pollfd one = {fd, POLLIN, 0};
  return poll(&one, 1, -1) > 0;
#else
  sigset_t ends, old;
  sigemptyset(&ends);
  sigaddset(&ends, SIGTERM);
  sigaddset(&ends, SIGHUP);
  sigaddset(&ends, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &ends, &old) != 0)
    return false;
  bool ready = false;
  while (!win16::kernel::EndRequested()) {
    struct pollfd pfd = {fd, POLLIN, 0};
    int r             = ppoll(&pfd, 1, nullptr, &old);
    if (r > 0 || (r < 0 && errno != EINTR)) {
      ready = r > 0;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ready;
#endif
}
#endif

// Reads up to n bytes; the count read, or -1 on an error. A pipe or a
// device may keep a read waiting for ever, so it is read without
// blocking, and waited for in WaitReadable; a request to end the process
// fails the read as an error, even after some bytes, as what they began
// will not be finished.
long ReadFull(int fd, bool regular, uint8_t *p, size_t n) {
#ifdef _WIN32
  (void)regular;
#else
  int flags = -1;
  if (!regular) {
    flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
      return -1;
  }
#endif
  size_t done = 0;
  long result = 0;
  while (done < n) {
    if (win16::kernel::EndRequested()) {
      result = -1;
      break;
    }
    ssize_t r = read(fd, p + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
    } else if (r == 0) {
      break;
#ifndef _WIN32
    } else if (errno == EAGAIN && flags >= 0) {
      if (!WaitReadable(fd)) {
        result = -1;
        break;
      }
#endif
    } else if (errno != EINTR) {
      result = -1;
      break;
    }
  }
#ifndef _WIN32
  if (flags >= 0)
    fcntl(fd, F_SETFL, flags);
#endif
  return result < 0 ? -1 : static_cast<long>(done);
}

// A full quota is a full disk too, where there are quotas.
bool DiskQuota(int e) {
#ifdef EDQUOT
  return e == EDQUOT;
#else
  (void)e;
  return false;
#endif
}

// Writes n bytes; the count written when the disk fills, -1 on any other
// error. Bytes the file's keeper refuses (writeKept) are taken back,
// leaving the file's size and position as before: a full disk, nothing
// written.
long WriteFull(int fd, bool regular, const uint8_t *p, size_t n) {
  // Only a regular file's growth can be taken back.
  struct stat before;
  bool ask = win16::hooks::writeKept && regular && fstat(fd, &before) == 0;
  off_t at = ask ? lseek(fd, 0, SEEK_CUR) : 0;
  if (at < 0)
    return -1;
  size_t done = 0;
  while (done < n) {
    ssize_t r = write(fd, p + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
    } else if (r == 0) {
      break; // nothing stored and no error: treat as full
    } else if (errno == ENOSPC || DiskQuota(errno)) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  if (ask && done > 0 && !win16::hooks::writeKept(fd)) {
    if (ftruncate(fd, before.st_size) != 0 || lseek(fd, at, SEEK_SET) < 0)
      return -1;
    return 0;
  }
  return static_cast<long>(done);
}

void TraceCount(const char *name, UINT n) {
  if (!win16::kernel::Tracing())
    return;
  char line[32];
  snprintf(line, sizeof line, "%s %u", name, (unsigned)n);
  win16::kernel::Trace(line);
}

// Applies a fault a test injected into a read or write of *want bytes:
// false when the call fails, else *want cut to the injected count.
bool ApplyFault(bool fault, UINT injected, size_t *want) {
  if (!fault)
    return true;
  if (injected == kError)
    return false;
  if (injected < *want)
    *want = injected;
  return true;
}

} // namespace

namespace win16::kernel {
int OpenFileCount() {
  return static_cast<int>(OpenFiles().size());
}

std::string DirName(const std::string &path) {
#ifdef _WIN32
  // Either slash; a drive's root keeps its own ("C:\").
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos)
    return ".";
  if (slash == 0 || (slash == 2 && path[1] == ':'))
    return path.substr(0, slash + 1);
#else
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
#endif
  return path.substr(0, slash);
}
} // namespace win16::kernel

HFILE _lopen(LPCSTR lpPathName, int iReadWrite) {
  win16::kernel::Trace("_lopen");
  if (!PathOk(lpPathName))
    return HFILE_ERROR;
  int access;
  switch (iReadWrite & 0x3) { // the share bits above do not apply here
  case OF_READ:
    access = O_RDONLY;
    break;
  case OF_WRITE:
    access = O_WRONLY;
    break;
  case OF_READWRITE:
    access = O_RDWR;
    break;
  default:
    return HFILE_ERROR;
  }
#ifdef _WIN32
  return Register(win16::winsys::OpenFile(lpPathName, access != O_WRONLY,
                                          access != O_RDONLY,
                                          win16::winsys::Create::No));
#else
  // Opened without blocking, so that a named pipe with no writer cannot
  // hang the caller; the transfers then block as usual.
  int fd;
  do {
    fd = open(lpPathName, access | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
      close(fd);
      return HFILE_ERROR;
    }
  }
  return Register(fd);
#endif
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute) {
  win16::kernel::Trace("_lcreat");
  (void)iAttribute; // DOS attributes have no meaning here
  if (!PathOk(lpPathName))
    return HFILE_ERROR;
#ifdef _WIN32
  return Register(win16::winsys::OpenFile(lpPathName, true, true,
                                          win16::winsys::Create::Truncate));
#else
  int fd;
  do {
    fd = open(lpPathName, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return Register(fd);
#endif
}

UINT _lread(HFILE hFile, void *lpBuffer, UINT uBytes) {
  TraceCount("_lread", uBytes);
  UINT injected = 0;
  bool fault    = win16::kernel::TakeReadFault(&injected);
  if (!Known(hFile) || (!lpBuffer && uBytes))
    return kError;
  size_t want = uBytes;
  if (!ApplyFault(fault, injected, &want))
    return kError;
  long got = ReadFull(hFile, OpenFiles()[hFile],
                      static_cast<uint8_t *>(lpBuffer), want);
  return got < 0 ? kError : static_cast<UINT>(got);
}

UINT _lwrite(HFILE hFile, const void *lpBuffer, UINT uBytes) {
  TraceCount("_lwrite", uBytes);
  UINT injected = 0;
  bool fault    = win16::kernel::TakeWriteFault(&injected);
  if (!Known(hFile) || (!lpBuffer && uBytes))
    return kError;
  size_t want = uBytes;
  if (!ApplyFault(fault, injected, &want))
    return kError;
  long put = WriteFull(hFile, OpenFiles()[hFile],
                       static_cast<const uint8_t *>(lpBuffer), want);
  return put < 0 ? kError : static_cast<UINT>(put);
}

// One call for a whole pixel block. Unlike _lwrite's 16-bit count, the
// error value -1 is a count no write can return, so a short count and an
// error never overlap here either.
LONG _hwrite(HFILE hFile, const void *lpBuffer, LONG lBytes) {
  if (win16::kernel::Tracing()) {
    char line[32];
    snprintf(line, sizeof line, "_hwrite %ld", (long)lBytes);
    win16::kernel::Trace(line);
  }
  UINT injected = 0;
  bool fault    = win16::kernel::TakeWriteFault(&injected);
  if (!Known(hFile) || lBytes < 0 || (!lpBuffer && lBytes))
    return HFILE_ERROR;
  size_t want = static_cast<size_t>(lBytes);
  if (!ApplyFault(fault, injected, &want))
    return HFILE_ERROR;
  long put = WriteFull(hFile, OpenFiles()[hFile],
                       static_cast<const uint8_t *>(lpBuffer), want);
  return put < 0 ? HFILE_ERROR : static_cast<LONG>(put);
}

LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
  win16::kernel::Trace("_llseek");
  if (!Known(hFile))
    return -1;
  int whence;
  switch (iOrigin) {
  case 0:
    whence = SEEK_SET;
    break;
  case 1:
    whence = SEEK_CUR;
    break;
  case 2:
    whence = SEEK_END;
    break;
  default:
    return -1;
  }
  off_t r = lseek(hFile, static_cast<off_t>(lOffset), whence);
  if (r < 0 || r > INT32_MAX)
    return -1;
  return static_cast<LONG>(r);
}

namespace {

// A new file made by _lcreattemp, until _lreplace puts it in place or
// _lremove takes it away. Both work relative to the folder opened when
// it was made, so a folder renamed or removed meanwhile never strands it.
struct Pending {
  std::string path;   // the name the caller was given
  std::string given;  // the target the caller named
  std::string leaf;   // its name in the folder
  std::string target; // the name it replaces in the folder
  int dirfd     = -1;
  int fd        = -1;    // open until _lclose
  bool replaces = false; // an existing file is replaced: it is flushed
  bool removed  = false; // removed while open: dropped at _lclose
};

std::vector<Pending> &PendingList() {
  static std::vector<Pending> list;
  return list;
}

// The same files again in plain memory, for _lremovetempfiles, which a
// signal handler calls: it may not touch the list above. The writer has
// one file pending at a time; more than fit here are simply not removed
// by a signal.
struct TempSlot {
  volatile sig_atomic_t used;
  int dirfd;
#ifdef _WIN32
  char leaf[WIN16_MAX_PATH]; // Windows: the whole path, there being no folder
#else
  char leaf[64];
#endif
};
TempSlot g_tempSlots[8];

void ClearSlot(int dirfd, const std::string &leaf) {
  for (TempSlot &t : g_tempSlots)
    if (t.used && t.dirfd == dirfd && leaf == t.leaf)
      t.used = 0;
}

Pending *FindPending(const char *path, int fd) {
  for (Pending &p : PendingList())
    if (path ? p.path == path && !p.removed : p.fd == fd)
      return &p;
  return nullptr;
}

void DropPending(Pending *p) {
  ClearSlot(p->dirfd, p->leaf);
  if (p->dirfd >= 0)
    close(p->dirfd);
  std::vector<Pending> &list = PendingList();
  list.erase(list.begin() + (p - list.data()));
}

#ifdef _WIN32
// The last component of a path; empty when it names a folder ("x/").
std::string LeafName(const std::string &path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#else

// Makes the new file in the open folder dirfd, as the replacement of the
// target named leaf there when one exists (*lpst its status): the same
// owner, group and permission bits, or no new file at all.
HFILE CreateTemp(LPCSTR lpszTarget, int dirfd, const std::string &dir,
                 const std::string &leaf, const struct stat *lpst,
                 LPSTR lpszTempName) {
  static unsigned s_serial;
  for (int attempt = 0; attempt < 100; attempt++) {
    char name[64];
    snprintf(name, sizeof name, ".~%ld-%u.tmp", (long)getpid(), s_serial++);
    std::string temp = dir + "/" + name;
    if (temp.size() >= WIN16_MAX_PATH)
      return HFILE_ERROR;
#ifndef __EMSCRIPTEN__ // a page has no signals
    // Signals wait while the file is made and noted, so that a handler
    // removing the pending files never misses this one.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
#endif
    int fd;
    do {
      fd = openat(dirfd, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      for (TempSlot &t : g_tempSlots) {
        if (!t.used) {
          t.dirfd = dirfd;
          memcpy(t.leaf, name, sizeof t.leaf);
          t.used = 1;
          break;
        }
      }
    }
#ifndef __EMSCRIPTEN__
    int error = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
#endif
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return HFILE_ERROR;
    }
    // A replaced file keeps its owner, group and permission bits (set in
    // that order: a change of owner clears set-ID bits); a new one has
    // 0666 less the umask from open(). One whose owner cannot be given
    // back is not replaced.
    struct stat tst;
    bool ok = true;
    if (lpst) {
      ok = fstat(fd, &tst) == 0 &&
           ((tst.st_uid == lpst->st_uid && tst.st_gid == lpst->st_gid) ||
            fchown(fd, lpst->st_uid, lpst->st_gid) == 0) &&
           fchmod(fd, lpst->st_mode & 07777) == 0;
    }
    HFILE h = HFILE_ERROR;
    if (ok) {
      try {
        Pending p;
        p.path = temp;
        p.given = lpszTarget;
        p.leaf = name;
        p.target = leaf;
        p.dirfd = dirfd;
        p.fd = fd;
        p.replaces = lpst != nullptr;
        PendingList().push_back(std::move(p));
      } catch (const std::bad_alloc &) {
        ok = false;
      }
    }
    if (ok) {
      h = Register(fd);
      if (h == HFILE_ERROR) { // Register closed it
        PendingList().pop_back();
        fd = -1;
      }
    }
    if (h == HFILE_ERROR) {
      if (fd >= 0)
        close(fd);
      unlinkat(dirfd, name, 0);
      ClearSlot(dirfd, name);
      return HFILE_ERROR;
    }
    memcpy(lpszTempName, temp.c_str(), temp.size() + 1);
    return h;
  }
  return HFILE_ERROR;
}
#endif

} // namespace

HFILE _lclose(HFILE hFile) {
  win16::kernel::Trace("_lclose");
  if (!Known(hFile))
    return HFILE_ERROR;
  OpenFiles().erase(hFile);
  // A file that will replace an existing one reaches the disk before the
  // rename, or a power loss could leave neither the old nor the new one.
  // One removed already is not worth the wait.
  bool ok = true;
  if (Pending *p = FindPending(nullptr, hFile)) {
    p->fd = -1;
    if (p->removed) {
      DropPending(p);
    } else if (p->replaces) {
      win16::kernel::Trace("fsync");
#ifdef _WIN32
      ok = win16::winsys::FlushFile(hFile);
#else
      ok = fsync(hFile) == 0;
#endif
    }
  }
  // After close() the descriptor is gone even on EINTR; do not retry.
  return close(hFile) == 0 && ok ? 0 : HFILE_ERROR;
}

#ifndef _WIN32
HFILE _lcreattemp(LPCSTR lpszTarget, LPSTR lpszTempName) {
  win16::kernel::Trace("_lcreattemp");
  if (!PathOk(lpszTarget) || !lpszTempName)
    return HFILE_ERROR;
  // A name ending in '/' names a folder, never a file to make.
  if (lpszTarget[strlen(lpszTarget) - 1] == '/')
    return HFILE_ERROR;
  win16::kernel::PathEnd end;
  if (!win16::kernel::WalkPath(lpszTarget, false, 0, &end))
    return HFILE_ERROR;
  int dirfd              = end.dirfd;
  const std::string leaf = end.leaf;
  const std::string &dir = end.dir;
  bool exists            = end.exists;
  if (leaf.empty()) {
    close(dirfd);
    return HFILE_ERROR;
  }
  // Looked at again in the folder now held: only a regular file is
  // replaced, and one the caller could not write is not replaced behind
  // its back either.
  struct stat st;
  bool ok = true;
  if (fstatat(dirfd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    ok = S_ISREG(st.st_mode) && faccessat(dirfd, leaf.c_str(), W_OK, 0) == 0;
  else if (errno == ENOENT)
    exists = false;
  else
    ok = false;
  HFILE h = ok ? CreateTemp(lpszTarget, dirfd, dir, leaf,
                            exists ? &st : nullptr, lpszTempName)
               : HFILE_ERROR;
  if (h == HFILE_ERROR)
    close(dirfd);
  return h;
}

namespace {

// Puts a pending file in its target's place in its folder. The rename
// itself is made to last when it took the place of a file. The new file
// is complete on disk by now, so a folder that cannot be flushed does not
// undo the replacement.
bool PutPendingInPlace(const Pending *p) {
  if (renameat(p->dirfd, p->leaf.c_str(), p->dirfd, p->target.c_str()) != 0)
    return false;
  if (p->replaces) {
    win16::kernel::Trace("fsync folder");
    fsync(p->dirfd);
  }
  return true;
}

bool RemovePending(const Pending *p) {
  return unlinkat(p->dirfd, p->leaf.c_str(), 0) == 0;
}

bool RemovePath(LPCSTR lpszPathName) {
  return unlink(lpszPathName) == 0;
}

} // namespace
#else
// Windows: no symlink rules nor owners to keep; the new file is made
// beside the target, shared for deletion, and put in its place by the
// system's replacing rename, through to the disk.
namespace {

char SlashOf(const std::string &path) {
  return path.find('\\') != std::string::npos ||
                 path.find('/') == std::string::npos
             ? '\\'
             : '/';
}

} // namespace

HFILE _lcreattemp(LPCSTR lpszTarget, LPSTR lpszTempName) {
  win16::kernel::Trace("_lcreattemp");
  if (!PathOk(lpszTarget) || !lpszTempName)
    return HFILE_ERROR;
  std::string target = lpszTarget;
  std::string leaf = LeafName(target);
  if (leaf.empty() || leaf == "." || leaf == "..")
    return HFILE_ERROR;
  // Only a regular file is replaced, and not one marked read-only.
  int kind = win16::winsys::PathKind(lpszTarget);
  if (kind == 1 ? !win16::winsys::MayWrite(lpszTarget) : kind != -1)
    return HFILE_ERROR;
  std::string dir = win16::kernel::DirName(target);
  if (dir.back() != '\\' && dir.back() != '/')
    dir += SlashOf(target);
  static unsigned s_serial;
  for (int attempt = 0; attempt < 100; attempt++) {
    char name[64];
    snprintf(name, sizeof name, ".~%lu-%u.tmp", win16::winsys::ProcessId(),
             s_serial++);
    std::string temp = dir + name;
    if (temp.size() >= WIN16_MAX_PATH)
      return HFILE_ERROR;
    int fd = win16::winsys::OpenFile(temp.c_str(), true, true,
                                     win16::winsys::Create::New);
    if (fd >= 0) {
      for (TempSlot &t : g_tempSlots) {
        if (!t.used) {
          t.dirfd = -1;
          memcpy(t.leaf, temp.c_str(), temp.size() + 1);
          t.used = 1;
          break;
        }
      }
    }
    if (fd < 0) {
      if (win16::winsys::PathKind(temp.c_str()) != -1)
        continue; // the name is taken
      return HFILE_ERROR;
    }
    HFILE h = HFILE_ERROR;
    try {
      Pending p;
      p.path = temp;
      p.given = lpszTarget;
      p.leaf = temp; // as its slot holds it
      p.target = target;
      p.fd = fd;
      p.replaces = kind == 1;
      PendingList().push_back(std::move(p));
      h = Register(fd);
      if (h == HFILE_ERROR) // Register closed it
        PendingList().pop_back();
    } catch (const std::bad_alloc &) {
      close(fd);
    }
    if (h == HFILE_ERROR) {
      win16::winsys::RemoveFile(temp.c_str());
      ClearSlot(-1, temp);
      return HFILE_ERROR;
    }
    memcpy(lpszTempName, temp.c_str(), temp.size() + 1);
    return h;
  }
  return HFILE_ERROR;
}

namespace {

// The system's replacing rename, through to the disk.
bool PutPendingInPlace(const Pending *p) {
  return win16::winsys::PutInPlace(p->path.c_str(), p->target.c_str());
}

bool RemovePending(const Pending *p) {
  return win16::winsys::RemoveFile(p->path.c_str());
}

bool RemovePath(LPCSTR lpszPathName) {
  return win16::winsys::RemoveFile(lpszPathName);
}

} // namespace
#endif

HFILE _lreplace(LPCSTR lpszTempName, LPCSTR lpszTarget) {
  win16::kernel::Trace("_lreplace");
  if (!PathOk(lpszTempName) || !PathOk(lpszTarget))
    return HFILE_ERROR;
  Pending *p = FindPending(lpszTempName, -1);
  // The target is the one found when the file was made: a link changed
  // since then is not followed again.
  if (!p || p->fd >= 0 || p->given != lpszTarget || !PutPendingInPlace(p))
    return HFILE_ERROR;
  std::string done = p->given;
  DropPending(p);
  if (win16::hooks::fileCompleted)
    win16::hooks::fileCompleted(done.c_str(), true);
  return 0;
}

HFILE _lremove(LPCSTR lpszPathName) {
  win16::kernel::Trace("_lremove");
  if (!PathOk(lpszPathName))
    return HFILE_ERROR;
  if (Pending *p = FindPending(lpszPathName, -1)) {
    bool ok = RemovePending(p);
    if (p->fd >= 0)
      p->removed = true;
    else
      DropPending(p);
    return ok ? 0 : HFILE_ERROR;
  }
  return RemovePath(lpszPathName) ? 0 : HFILE_ERROR;
}

void _lremovetempfiles(void) {
  for (TempSlot &t : g_tempSlots)
    if (t.used)
#ifdef _WIN32
      win16::winsys::RemoveFile(t.leaf);
#else
      unlinkat(t.dirfd, t.leaf, 0);
#endif
}
