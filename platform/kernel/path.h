// path.h - path helpers that KERNEL offers the other parts of the stand-in.
#pragma once

#include <string>
#include <sys/stat.h>

namespace win16::kernel {

// The folder part of a path: "." for a bare name, "/" for a name in the
// root.
std::string DirName(const std::string &path);

// Where a path finally leads: the folder that holds its last component,
// held open, and that component's name there.
struct PathEnd {
  int dirfd = -1;   // the folder, open; the caller closes it
  std::string dir;  // the folder's path as walked ("/", "." or longer)
  std::string leaf; // the last name; empty when the path names a folder
                    // by "." or ".." or is the root
  bool exists    = false;
  struct stat st = {}; // the leaf's own status (a link's not followed)
};

// Walks a path one component at a time, each folder opened relative to
// the one before, so that nothing swapped in between a look and its use
// is followed. A symlink anywhere on the way is followed only as the
// kernel's protected-links rule allows in a sticky folder that anyone may
// write (/tmp): when its owner is the user or the folder's owner, so that
// a link another user planted cannot lead a write to the user's own
// files. A link in the last place is followed to its end, so that the
// link itself stays. With bMake, missing folders on the way are made
// (mode less the umask), as mkdir -p does. A link that leads nowhere, too
// far or out of the rule fails, as does a missing folder on the way
// without bMake. Folders on the way need only leave to pass through;
// without bMake the last one is opened for reading, so that the caller
// can flush it. False with errno set on failure.
bool WalkPath(const std::string &path, bool bMake, unsigned mode,
              PathEnd *lpEnd);

} // namespace win16::kernel
