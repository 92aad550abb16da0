// glowbug-serve: the show over telnet to whoever connects, from one process and one event
// loop; the show's screens made once at start by a child process on the virtual clock.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/command_line/command_line.h"
#include "common/files/standard_output.h"
#include "common/show/show_reader.h"
#include "hosts/terminal/serve/passed_sockets.h"
#include "hosts/terminal/serve/serve_options.h"
#include "hosts/terminal/serve/server.h"
#include "hosts/terminal/serve/show_reel.h"

namespace {

// At namespace scope so that the captureless lambda in MakeOpening can reach it; main loads it
// before that runs.
show::Show TheShow;

// The logo and the band's cycle, made by a child (this process never runs the program).
bool MakeOpening(serve::Opening& opening) {
  // The lambda's string comes back over child.fd. A failed capture gives an empty one, its reason
  // having gone to standard error from the child.
  const serve::ChildRun child = serve::StartChild([]() {
    serve::Opening made;
    std::string error;
    if (!serve::CaptureOpening(TheShow, made, error)) {
      std::fprintf(stderr, "glowbug-serve: %s\n", error.c_str());
      return std::string();
    }
    return serve::ShotBytes(made.shots, made.bandStartUs, made.cycleUs);
  });
  if (child.pid < 0) return false;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // Waits without a limit for more bytes or their end: nothing can be served before the screens
    // are there.
    pollfd p{child.fd, POLLIN, 0};
    poll(&p, 1, -1);
    const ssize_t n = read(child.fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    break;
  }
  // The child is reaped only after everything was read: with bytes still unread it could block in
  // writing, and waiting for its exit first would hang both processes.
  close(child.fd);
  waitpid(child.pid, nullptr, 0);
  // The child's exit status is not looked at: bytes that do not parse, or a cycle of no length,
  // are what count as failure.
  if (!serve::ShotsFromBytes(bytes, opening.shots, opening.bandStartUs, opening.cycleUs) ||
      opening.cycleUs == 0)
    return false;
  opening.cycleFrames = static_cast<int>(opening.cycleUs / 28000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  serve::Options options;
  command_line::OptionParser parser = serve::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) {
    if (outcome != command_line::OptionParser::Outcome::Refused)
      files::CheckStandardOutputAtExit("glowbug-serve");
    return parser.Answer(outcome);
  }
  std::string why;
  // Taken before Settle, which needs to know whether an SSH socket was passed when it decides
  // about the state folder.
  serve::PassedSockets passed;
  if (!serve::TakePassedSockets(passed, why)) {
    std::fprintf(stderr, "glowbug-serve: %s\n", why.c_str());
    return 1;
  }
  options.setup.telnetSocket = passed.telnet;
  options.setup.sshSocket = passed.ssh;
  if (!serve::Settle(options, why)) {
    std::fprintf(stderr, "glowbug-serve: %s\n", why.c_str());
    return 1;
  }
  if (!show::LoadShow("glowbug-serve", options.show, TheShow)) return 1;
  serve::Opening opening;
  if (!MakeOpening(opening)) {
    std::fputs("glowbug-serve: the show's screens could not be made\n", stderr);
    return 1;
  }
  return serve::Serve(options.setup, TheShow, opening);
}
