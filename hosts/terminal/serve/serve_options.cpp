#include "hosts/terminal/serve/serve_options.h"

#include <string_view>

#include "common/command_line/parse_number.h"

namespace serve {

namespace {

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

command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-serve",
      "usage: glowbug-serve [options]\n"
      "Serves Glowbug's show to whoever connects with telnet: each viewer's terminal is\n"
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
                if (!SplitAddress(std::string(value), host, port))
                  return "--telnet takes ADDRESS:PORT, not '" + std::string(value) + "'";
                options.setup.telnet = std::string(value);
                return std::string();
              }});
  parser.Add(CountOption("viewers",
                         "the most viewers at once (default 1000); past it a new "
                         "connection gets one line, busy, and is closed",
                         options.setup.limits.viewers));
  parser.Add(CountOption("per-address", "the most viewers at once from one address (default 16)",
                         options.setup.limits.perAddress));
  parser.Add({"queue-bytes", 0, "BYTES",
              "what may wait for a viewer that reads too slowly before it is dropped (default "
              "524288, at least 4096); the socket's own buffer is kept no larger",
              [&options](std::string_view value) {
                size_t n = 0;
                if (!command_line::ParseNumber(value, n) || n < 4096 || n > (1u << 30))
                  return "--queue-bytes takes a number from 4096 to 1073741824, not '" +
                         std::string(value) + "'";
                options.setup.limits.queuedBytes = n;
                return std::string();
              }});
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

}  // namespace serve
