// xconnect.cpp - why an X server cannot be reached, found at the socket:
// Xlib only says that its connection failed.
#include "display/xconnect.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace win16::display {
namespace {

// Connects a socket of this family to addr; 0, or the errno.
int TryConnect(int family, const sockaddr *addr, socklen_t len) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return errno;
  // The errno is kept before close, which may overwrite it.
  int err = connect(fd, addr, len) == 0 ? 0 : errno;
  close(fd);
  return err;
}

int TryUnix(const std::string &path, bool abstract) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  size_t off   = abstract ? 1 : 0; // an abstract name starts with a NUL
  if (path.size() + off >= sizeof a.sun_path)
    return ENAMETOOLONG;
  memcpy(a.sun_path + off, path.data(), path.size());
  // The length ends at the last byte of the name, since every byte it covers counts in an abstract
  // name: trailing zeros would name another socket. For display 0 that is 1 + 17 bytes of
  // sun_path.
  socklen_t len =
      socklen_t(offsetof(sockaddr_un, sun_path) + off + path.size());
  return TryConnect(AF_UNIX, reinterpret_cast<sockaddr *>(&a), len);
}

} // namespace

std::string XSocketProblem(const char *display) {
  std::string d = display ? display : "";
  // The last colon splits, so a host with colons stays whole: "::1:0" gives "::1" and "0".
  size_t colon  = d.rfind(':');
  if (colon == std::string::npos)
    return "not a display name";
  std::string host = d.substr(0, colon);
  std::string rest = d.substr(colon + 1);
  size_t dot       = rest.find('.');
  std::string num  = rest.substr(0, dot);
  // Digits only, and at most five, keep stoi from throwing and the port sum within int.
  if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos ||
      num.size() > 5)
    return "not a display name";
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + num;
    if (TryUnix(path, true) == 0)
      return "";
    // Only this second try's error is reported; the abstract one's is dropped.
    int err = TryUnix(path, false);
    return err ? strerror(err) : "";
  }
  addrinfo hints{}, *list = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  // "host:10.2" gives port 6010; the screen plays no part.
  std::string port  = std::to_string(6000 + std::stoi(num));
  int gai           = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (gai != 0)
    return gai_strerror(gai);
  int err = ECONNREFUSED;
  // The first address that connects ends the search; if none does, the last one's error is told.
  for (addrinfo *a = list; a; a = a->ai_next)
    if ((err = TryConnect(a->ai_family, a->ai_addr, a->ai_addrlen)) == 0)
      break;
  freeaddrinfo(list);
  return err ? strerror(err) : "";
}

} // namespace win16::display
