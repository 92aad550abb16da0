// glowbug-serve's one process and one event loop (epoll): the listening sockets, each
// viewer's connection with its protocol and its show, the timers of every viewer's frames,
// the caps, the bounds and the signals that end it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/show/show.h"
#include "hosts/terminal/serve/show_reel.h"

namespace serve {

struct Limits {
  int viewers = 1000;   // at once, in all
  int perAddress = 16;  // at once, from one address
  // The wait for the client's terminal type and size, after which the show starts without.
  uint64_t toldUs = 1000000;
  // SSH: the key exchange and the shell request in this time, or the connection is closed.
  uint64_t handshakeUs = 10000000;
  // What waits for a slow reader before it is dropped.
  size_t queuedBytes = 512 * 1024;
  // The socket's own send buffer, so that the bound above is reached soon.
  int socketBuffer = 64 * 1024;
  // What is read from a viewer in one turn of the loop (the rest waits in the socket).
  size_t readPerTurn = 64 * 1024;
};

struct ServeSetup {
  std::string telnet;  // ADDRESS:PORT, empty: none
  std::string ssh;     // the same
  std::string state;   // the folder the SSH host key is kept in
  // Listening sockets a service manager passed (passed_sockets.h), -1 for none; where any is
  // passed, they are what is served and the addresses above are not listened on.
  int telnetSocket = -1, sshSocket = -1;
  // At the end, how late the frames were drawn (for the measurements).
  bool reportLateness = false;
  Limits limits;
};

// Serves until SIGTERM or SIGINT; the exit code.
int Serve(const ServeSetup& setup, const show::Show& show, const Opening& opening);

// ADDRESS:PORT ("127.0.0.1:2323", "[::1]:2323") into its parts; false if it is not one.
bool SplitAddress(const std::string& text, std::string& host, std::string& port);

}  // namespace serve
