// path.h - path helpers that KERNEL offers the other parts of the stand-in.
#pragma once

#include <string>

namespace win16::kernel {

// The folder part of a path: "." for a bare name, "/" for a name in the
// root.
std::string DirName(const std::string &path);

} // namespace win16::kernel
