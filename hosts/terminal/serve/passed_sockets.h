// The listening sockets a service manager passes, as systemd's socket activation does:
// LISTEN_PID (this process), LISTEN_FDS (how many, from descriptor 3 on) and LISTEN_FDNAMES
// (each one's name, "telnet" or "ssh", from its socket unit's FileDescriptorName=). Read
// without libsystemd; the variables are taken out of the environment, as sd_listen_fds does,
// so that nothing started later takes them for its own.
#pragma once

#include <string>

namespace serve {

struct PassedSockets {
  int telnet = -1, ssh = -1;
  bool any() const { return telnet >= 0 || ssh >= 0; }
};

// False, with the reason, when sockets were passed to this process but cannot be served:
// not listening stream sockets, a name that is neither protocol, one protocol twice.
bool TakePassedSockets(PassedSockets& passed, std::string& why);

}  // namespace serve
