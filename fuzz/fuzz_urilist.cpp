// fuzz_urilist: libFuzzer over the reader of a drop's file list, which
// takes whatever any X client puts on the selection. Besides the
// sanitizers' checks, every name it gives must be one the reader allows.
#include "display/urilist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte picks the cap, so that short caps are tried too.
  size_t cap = size ? size_t(data[0] % 8) : 0;
  if (size) {
    ++data;
    --size;
  }
  std::vector<std::string> names = win16::display::ParseUriList(
      reinterpret_cast<const char *>(data), size, "myhost",
      cap ? cap : win16::display::kMaxDropNames);
  if (names.size() > (cap ? cap : win16::display::kMaxDropNames))
    abort();
  for (const std::string &n : names)
    if (n.empty() || n[0] != '/' || memchr(n.data(), 0, n.size()))
      abort();
  return 0;
}
