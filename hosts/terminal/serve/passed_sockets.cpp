/*
 * Takes over listening sockets handed down by a service manager. The environment is copied and
 * cleared first, then each descriptor's name and kind are checked before it is stored in its
 * protocol's slot. The first failure ends the walk with a reason, while sockets meant for another
 * process count as none passed, which is success.
 */
#include "hosts/terminal/serve/passed_sockets.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/command_line/parse_number.h"

namespace serve {

namespace {

constexpr int FirstPassed = 3;
// Two protocols: more is a unit that was not meant for this program.
constexpr int MostPassed = 2;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool Listening(int fd) {
  int type = 0, accepting = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
  // getsockopt writes the length it used back here, so it is set again for the second call.
  length = sizeof accepting;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) == 0 && accepting != 0;
}

}  // namespace

bool TakePassedSockets(PassedSockets& passed, std::string& why) {
  passed = PassedSockets{};
  const std::string pid = Variable("LISTEN_PID"), count = Variable("LISTEN_FDS");
  std::string names = Variable("LISTEN_FDNAMES");
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_FDNAMES");
  int owner = 0, n = 0;
  // For another process (the variables inherited through this one): none passed here.
  if (pid.empty() || !command_line::ParseNumber(pid, owner) || owner != getpid()) return true;
  if (!command_line::ParseNumber(count, n) || n < 1 || n > MostPassed) {
    why = "LISTEN_FDS is '" + count + "': one or two sockets, telnet and ssh, are served";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const int fd = FirstPassed + i;
    const size_t colon = names.find(':');
    const std::string name = names.substr(0, colon);
    // From "telnet:ssh" the first turn takes telnet and leaves ssh; with fewer names than sockets
    // the name is empty and is refused below.
    names = colon == std::string::npos ? std::string() : names.substr(colon + 1);
    // Any name but telnet picks the ssh slot for now; the check below returns before a wrong one
    // is stored.
    int& slot = name == "telnet" ? passed.telnet : passed.ssh;
    if (name != "telnet" && name != "ssh") {
      why = "passed socket " + std::to_string(i + 1) + " is named '" + name +
            "', not telnet or ssh (FileDescriptorName= in its socket unit)";
      return false;
    }
    if (slot >= 0) {
      why = "two passed sockets are named " + name;
      return false;
    }
    if (!Listening(fd)) {
      why = "passed socket " + std::to_string(fd) + " (" + name +
            ") is not a listening stream socket";
      return false;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The loop accepts until accept4 fails, so a blocking listener would stall every viewer.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    slot = fd;
  }
  return true;
}

}  // namespace serve
