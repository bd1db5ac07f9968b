// files.cpp - DOS-style file handles over POSIX descriptors.
//
// An HFILE is the descriptor itself; only descriptors opened here are
// accepted. Transfers loop over partial counts and EINTR, so a count below
// the one asked for means end of file (read) or a full disk (write), and
// 0xFFFF means an error; the two never overlap.
#include "hooks.h"
#include "kstate.h"
#include "path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr UINT kError = 0xFFFF;

std::set<int> &OpenSet() {
  static std::set<int> s;
  return s;
}

bool Known(HFILE h) {
  return h >= 0 && OpenSet().count(h) != 0;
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
    OpenSet().insert(fd);
  } catch (const std::bad_alloc &) {
    close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

// Reads up to n bytes; the count read, or -1 on an error before any byte.
long ReadFull(int fd, uint8_t *p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = read(fd, p + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return static_cast<long>(done);
}

// Writes n bytes; the count written when the disk fills, -1 on any other
// error.
long WriteFull(int fd, const uint8_t *p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = write(fd, p + done, n - done);
    if (r > 0) {
      done += static_cast<size_t>(r);
    } else if (r == 0) {
      break; // nothing stored and no error: treat as full
    } else if (errno == ENOSPC || errno == EDQUOT) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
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
  return static_cast<int>(OpenSet().size());
}

std::string DirName(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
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
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute) {
  win16::kernel::Trace("_lcreat");
  (void)iAttribute; // DOS attributes have no meaning here
  if (!PathOk(lpPathName))
    return HFILE_ERROR;
  int fd;
  do {
    fd = open(lpPathName, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return Register(fd);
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
  long got = ReadFull(hFile, static_cast<uint8_t *>(lpBuffer), want);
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
  long put = WriteFull(hFile, static_cast<const uint8_t *>(lpBuffer), want);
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
  long put = WriteFull(hFile, static_cast<const uint8_t *>(lpBuffer), want);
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

HFILE _lclose(HFILE hFile) {
  win16::kernel::Trace("_lclose");
  if (!Known(hFile))
    return HFILE_ERROR;
  OpenSet().erase(hFile);
  // After close() the descriptor is gone even on EINTR; do not retry.
  return close(hFile) == 0 ? 0 : HFILE_ERROR;
}

namespace {

// The file a path finally names: a symlink is followed to its end, so
// that the link itself stays. *lpExists is false for a path that names
// nothing yet; a link that leads nowhere fails.
bool ResolveTarget(LPCSTR lpPath, std::string *lpReal, struct stat *lpSt,
                   bool *lpExists) {
  struct stat lst;
  *lpExists = false;
  *lpReal   = lpPath;
  if (lstat(lpPath, &lst) != 0)
    return errno == ENOENT;
  if (S_ISLNK(lst.st_mode)) {
    char *real = realpath(lpPath, nullptr);
    if (!real)
      return false;
    *lpReal = real;
    free(real);
    if (stat(lpReal->c_str(), lpSt) != 0)
      return false;
  } else {
    *lpSt = lst;
  }
  *lpExists = true;
  return true;
}

} // namespace

HFILE _lcreattemp(LPCSTR lpszTarget, LPSTR lpszTempName) {
  win16::kernel::Trace("_lcreattemp");
  if (!PathOk(lpszTarget) || !lpszTempName)
    return HFILE_ERROR;
  std::string real;
  struct stat st;
  bool exists;
  if (!ResolveTarget(lpszTarget, &real, &st, &exists))
    return HFILE_ERROR;
  // Only a regular file is replaced; a file the caller could not write
  // is not replaced behind its back either.
  if (exists && (!S_ISREG(st.st_mode) || access(real.c_str(), W_OK) != 0))
    return HFILE_ERROR;

  std::string dir = win16::kernel::DirName(real);
  static unsigned s_serial;
  for (int attempt = 0; attempt < 100; attempt++) {
    char name[64];
    snprintf(name, sizeof name, "/.~%ld-%u.tmp", (long)getpid(), s_serial++);
    std::string temp = dir + name;
    if (temp.size() >= WIN16_MAX_PATH)
      return HFILE_ERROR;
    int fd;
    do {
      fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return HFILE_ERROR;
    }
    // A replaced file keeps its permission bits; a new one has 0666 less
    // the umask from open().
    if (exists && fchmod(fd, st.st_mode & 07777) != 0) {
      close(fd);
      unlink(temp.c_str());
      return HFILE_ERROR;
    }
    HFILE h = Register(fd);
    if (h == HFILE_ERROR) {
      unlink(temp.c_str());
      return HFILE_ERROR;
    }
    memcpy(lpszTempName, temp.c_str(), temp.size() + 1);
    return h;
  }
  return HFILE_ERROR;
}

HFILE _lreplace(LPCSTR lpszTempName, LPCSTR lpszTarget) {
  win16::kernel::Trace("_lreplace");
  if (!PathOk(lpszTempName) || !PathOk(lpszTarget))
    return HFILE_ERROR;
  std::string real;
  struct stat st;
  bool exists;
  if (!ResolveTarget(lpszTarget, &real, &st, &exists))
    return HFILE_ERROR;
  if (rename(lpszTempName, real.c_str()) != 0)
    return HFILE_ERROR;
  if (win16::hooks::fileCompleted)
    win16::hooks::fileCompleted(real.c_str(), true);
  return 0;
}

HFILE _lremove(LPCSTR lpszPathName) {
  win16::kernel::Trace("_lremove");
  if (!PathOk(lpszPathName))
    return HFILE_ERROR;
  return unlink(lpszPathName) == 0 ? 0 : HFILE_ERROR;
}
