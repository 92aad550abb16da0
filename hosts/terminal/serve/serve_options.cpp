/*
 * Builds the parser whose options write straight into an Options, then settles what depends on
 * several of them at once. Each setter checks its value and returns an empty string to accept it,
 * or the message to show. Settle has to run after the parse, and after passed sockets are
 * recorded, as it fills in default addresses and makes the folder for the SSH key.
 */
#include "hosts/terminal/serve/serve_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/command_line/parse_number.h"

namespace serve {

namespace {

// The setter keeps a reference to count and the pointer to the name, so both must live as long as
// the parser; count is changed only once the value has passed.
command_line::Option CountOption(const char* name, const char* help, int& count) {
  return {name, 0, "N", help, [&count, name](std::string_view value) {
            int n = 0;
            if (!command_line::ParseNumber(value, n) || n < 1 || n > 1000000)
              return std::string("--") + name + " takes a number from 1 to 1000000, not '" +
                     std::string(value) + "'";
            count = n;
            return std::string();
          }};
}

}  // namespace

// The setters hold options by reference, so it must outlive the returned parser and stay where it
// is.
command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-serve",
      "usage: glowbug-serve [options]\n"
      "Serves Glowbug's show to whoever connects with telnet or SSH: each viewer's terminal is\n"
      "asked what it draws, then gets the show on its own clock, the logo, the band until a\n"
      "key, the credits, and the connection closed with the terminal put back. The show's\n"
      "screens are made once at start on the software PC and shared by every viewer.\n"
      "One line a connection goes to standard error: the address, the protocol, the output\n"
      "chosen, the seconds and how it ended; nothing a viewer types.\n",
      "Exit codes: 0 after SIGTERM or SIGINT (every show ended, the terminals put back, the\n"
      "connections closed); 1 when the show cannot be read or made, or an address cannot\n"
      "be listened on; 2 a bad option.\n");
  parser.Add({"telnet", 0, "ADDRESS:PORT",
              "where telnet is served (default 127.0.0.1:2323; a public address only when "
              "named; [::1]:PORT for IPv6; port 0 takes a free one, said on standard error)",
              [&options](std::string_view value) {
                std::string host, port;
                // Only the form is tested here and the halves are thrown away: the text is kept
                // whole and split again when the listener is opened, where a host that is no
                // numeric address fails.
                if (!SplitAddress(std::string(value), host, port))
                  return "--telnet takes ADDRESS:PORT, not '" + std::string(value) + "'";
                options.setup.telnet = std::string(value);
                // Tells Settle that the user chose, so that the defaults are not filled in for
                // either protocol.
                options.telnetNamed = true;
                return std::string();
              }});
  parser.Add({"ssh", 0, "ADDRESS:PORT",
              "where SSH is served (default 127.0.0.1:2222): any user, no password or key "
              "asked, a shell request answered with the show and every other request refused",
              [&options](std::string_view value) {
                std::string host, port;
                if (!SplitAddress(std::string(value), host, port))
                  return "--ssh takes ADDRESS:PORT, not '" + std::string(value) + "'";
                options.setup.ssh = std::string(value);
                options.sshNamed = true;
                return std::string();
              }});
  parser.Add({"state", 0, "DIR",
              "the folder the SSH host key is made in on first start and kept (mode 0600) "
              "(default $XDG_STATE_HOME/glowbug-serve, or ~/.local/state/glowbug-serve)",
              [&options](std::string_view value) {
                options.setup.state = std::string(value);
                return std::string();
              }});
  parser.Add(CountOption("viewers",
                         "the most viewers at once (default 1000); past it a new "
                         "connection gets one line, busy, and is closed",
                         options.setup.limits.viewers));
  parser.Add(CountOption("per-address", "the most viewers at once from one address (default 16)",
                         options.setup.limits.perAddress));
  parser.Add({"handshake-seconds", 0, "N",
              "the time an SSH client has for the key exchange and its shell request, or the "
              "connection is closed (default 10)",
              [&options](std::string_view value) {
                int n = 0;
                if (!command_line::ParseNumber(value, n) || n < 1 || n > 600)
                  return "--handshake-seconds takes a number from 1 to 600, not '" +
                         std::string(value) + "'";
                // Kept in microseconds like the loop's clock: 10 becomes 10000000.
                options.setup.limits.handshakeUs = static_cast<uint64_t>(n) * 1000000;
                return std::string();
              }});
  parser.Add({"queue-bytes", 0, "BYTES",
              "what may wait for a viewer that reads too slowly before it is dropped (default "
              "524288, at least 4096); the socket's own buffer is kept no larger",
              [&options](std::string_view value) {
                size_t n = 0;
                // The upper end, 1u << 30, is the 1073741824 of the message. The same bound also
                // limits the socket's send buffer when the server accepts a connection.
                if (!command_line::ParseNumber(value, n) || n < 4096 || n > (1u << 30))
                  return "--queue-bytes takes a number from 4096 to 1073741824, not '" +
                         std::string(value) + "'";
                options.setup.limits.queuedBytes = n;
                return std::string();
              }});
  parser.Flag("report-lateness", 0,
              "at the end, on standard error, how late the frames were drawn against each "
              "viewer's moments (p50, p99, max), for measurements; SIGUSR1 reports them "
              "so far and starts the count again",
              options.setup.reportLateness);
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

bool Settle(Options& options, std::string& error) {
  if (!options.telnetNamed && !options.sshNamed) {
    options.setup.telnet = DefaultTelnet;
    options.setup.ssh = DefaultSsh;
  }
  // The folder is for the SSH host key, so with neither an SSH address nor an SSH socket nothing
  // is made on disk.
  if (options.setup.ssh.empty() && options.setup.sshSocket < 0) return true;
  // A reference, so the path found below is the one the server later loads its host key from.
  std::string& state = options.setup.state;
  if (state.empty()) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // A value that does not start with a slash is passed over, as it would depend on the directory
    // the server was started in.
    if (xdg != nullptr && xdg[0] == '/') {
      state = std::string(xdg) + "/glowbug-serve";
    } else if (home != nullptr && home[0] == '/') {
      const std::string local = std::string(home) + "/.local";
      // The results are ignored: the folders may well exist already, and a real failure shows in
      // the last mkdir, whose parent is then missing.
      mkdir(local.c_str(), 0755);
      mkdir((local + "/state").c_str(), 0700);
      state = local + "/state/glowbug-serve";
    } else {
      error = "no state folder: name one with --state, or set XDG_STATE_HOME or HOME";
      return false;
    }
  }
  // Only the last part of the path is made, so a --state folder with a missing parent fails here;
  // one that exists already is taken as it is.
  if (mkdir(state.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the state folder " + state + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace serve
