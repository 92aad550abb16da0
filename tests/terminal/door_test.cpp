// glowbug --door as a BBS runs it: on a socket (socketpair) or a pty that is not its
// controlling terminal, on standard input and output or on the handle a DOOR32.SYS names;
// on a loopback TCP connection, with Nagle's rule off while it plays and as found after.
// The test plays the caller's terminal: it answers the questions, ends the band with a key
// and reads everything up to the end; then the connection is still the BBS's (open, blocking
// again, a pty's modes as found). The drop files' table has broken ones too, each a line on
// standard error and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* CtermAnswer = "\x1b[=67;84;101;114;109;1;332c";
constexpr const char* XtermAnswer = "\x1b[?64;1;2;22c";
// The handle a drop file names: a descriptor the door inherits.
constexpr int DropHandle = 5;

enum class Link { Socket, Tcp, Pty };
enum class Where { Stdio, Handle, StdinOnly };

struct DoorCase {
  const char* name;
  Link link;
  Where where;
  std::vector<std::string> args;  // after the program's path; "DROP" is the drop file's path
  std::string dropFile;           // its text, when args name it
  const char* answer;
  int exitCode;
  const char* errorSays;  // on standard error, for a refusal
  bool cterm = false;     // the show went to CTerm, in the program's own character sets
};

std::string Door32(const std::string& comm, const std::string& handle, const std::string& emulation,
                   const char* end = "\r\n") {
  const std::string lines[] = {comm, handle,     "38400",  "Synchronet BBS 3.20",
                               "1",  "A Caller", "Caller", "50",
                               "60", emulation,  "1"};
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

const DoorCase Cases[] = {
    {"socket_on_standard_input_and_output_in_cterm",
     Link::Socket,
     Where::Stdio,
     {"--door"},
     "",
     CtermAnswer,
     0,
     "",
     true},
    {"tcp_connection_on_standard_input_and_output",
     Link::Tcp,
     Where::Stdio,
     {"--door"},
     "",
     CtermAnswer,
     0,
     "",
     true},
    {"tcp_connection_a_drop_file_names",
     Link::Tcp,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("2", "5", "1"),
     CtermAnswer,
     0,
     "",
     true},
    {"pty_that_is_no_controlling_terminal",
     Link::Pty,
     Where::Stdio,
     {"--door"},
     "",
     XtermAnswer,
     0,
     ""},
    {"telnet_socket_a_drop_file_names",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("2", "5", "1"),
     CtermAnswer,
     0,
     "",
     true},
    {"local_console_with_unix_line_ends",
     Link::Socket,
     Where::Stdio,
     {"--dropfile", "DROP"},
     Door32("0", "0", "4", "\n"),
     XtermAnswer,
     0,
     ""},
    {"drop_file_of_one_line",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     "2\r\n",
     CtermAnswer,
     1,
     "has 1 line"},
    {"drop_file_of_an_ascii_caller",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("2", "5", "0"),
     CtermAnswer,
     1,
     "no ANSI"},
    {"drop_file_with_an_unknown_connection",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("7", "5", "1"),
     CtermAnswer,
     1,
     "line 1"},
    {"drop_file_with_a_handle_in_words",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("2", "five", "1"),
     CtermAnswer,
     1,
     "line 2"},
    {"drop_file_naming_a_closed_handle",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     Door32("2", "77", "1"),
     CtermAnswer,
     1,
     "no socket or terminal"},
    {"closed_handle_beside_a_connection_on_standard_input",
     Link::Socket,
     Where::Stdio,
     {"--dropfile", "DROP"},
     Door32("2", "77", "1"),
     CtermAnswer,
     0,
     "",
     true},
    {"missing_drop_file",
     Link::Socket,
     Where::Handle,
     {"--dropfile", "DROP"},
     "",
     CtermAnswer,
     1,
     "cannot open"},
    {"standard_output_elsewhere",
     Link::Socket,
     Where::StdinOnly,
     {"--door"},
     "",
     CtermAnswer,
     1,
     "one connection"},
    {"pty_without_door_is_no_terminal",
     Link::Pty,
     Where::Stdio,
     {},
     "",
     XtermAnswer,
     1,
     "needs a terminal"},
};

class Door : public testing::TestWithParam<DoorCase> {};

// A loopback TCP connection, as a BBS's telnet side accepts one: the caller's end and the
// door's.
bool TcpPair(int& caller, int& door) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool ok = listener >= 0 &&
                  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(listener, 1) == 0 &&
                  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                  (caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0 &&
                  connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  (door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;
  if (listener >= 0) close(listener);
  return ok;
}

int NoDelay(int fd) {
  int on = -1;
  socklen_t length = sizeof on;
  return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 ? on : -1;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

TEST_P(Door, RunsOnTheConnectionItIsGivenAndLeavesItToTheBbs) {
  const DoorCase& c = GetParam();
  const std::filesystem::path drop =
      std::filesystem::temp_directory_path() /
      ("glowbug-door-" + std::to_string(getpid()) + "-" + c.name + ".sys");
  if (!c.dropFile.empty()) std::ofstream(drop, std::ios::binary) << c.dropFile;

  // The caller's end, and the door's: a socket pair, or a pty's master and slave.
  int caller = -1, door = -1;
  termios foundModes{};
  if (c.link == Link::Tcp) {
    ASSERT_TRUE(TcpPair(caller, door)) << std::strerror(errno);
  } else if (c.link == Link::Socket) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    caller = pair[0];
    door = pair[1];
  } else {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&caller, &door, nullptr, nullptr, &size), 0);
    fcntl(caller, F_SETFD, FD_CLOEXEC);
    fcntl(door, F_SETFD, FD_CLOEXEC);
    ASSERT_EQ(tcgetattr(door, &foundModes), 0);
  }
  int errPipe[2];
  ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);

  std::vector<std::string> argv = {GLOWBUG_PATH};
  for (const std::string& a : c.args) argv.push_back(a == "DROP" ? drop.string() : a);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A session of its own: no controlling terminal, as a BBS's doors have none.
    setsid();
    // Out of the way of the descriptors it is given as, whatever numbers it had.
    const int link = fcntl(door, F_DUPFD, 20), err = fcntl(errPipe[1], F_DUPFD, 20);
    const int devNull = fcntl(open("/dev/null", O_RDWR), F_DUPFD, 20);
    dup2(err, 2);
    dup2(c.where == Where::Handle ? devNull : link, 0);
    dup2(c.where == Where::Stdio ? link : devNull, 1);
    if (c.where == Where::Handle) dup2(link, DropHandle);
    setenv("TERM", "xterm-256color", 1);
    execv(args[0], args.data());
    _exit(127);
  }
  close(errPipe[1]);

  // The caller's terminal: the answer to each round of questions, a key a while after it.
  std::string shown;
  const auto start = Clock::now();
  Clock::time_point keyAt = Clock::time_point::max();
  bool keySent = false, ended = false;
  int status = 0;
  // TCP_NODELAY on the door's connection while the band plays (the socket is shared).
  int noDelayInShow = -1;
  while (Clock::now() - start < 30s) {
    pollfd p{caller, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buffer[65536];
      const ssize_t n = read(caller, buffer, sizeof buffer);
      if (n > 0) {
        const size_t before = shown.size();
        shown.append(buffer, static_cast<size_t>(n));
        if (shown.find("\x1b[c", before > 2 ? before - 2 : 0) != std::string::npos) {
          ASSERT_GT(write(caller, c.answer, std::strlen(c.answer)), 0);
          if (keyAt == Clock::time_point::max()) keyAt = Clock::now() + 700ms;
        }
      }
    }
    if (!keySent && Clock::now() >= keyAt) {
      noDelayInShow = NoDelay(door);
      ASSERT_EQ(write(caller, " ", 1), 1);
      keySent = true;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // What was still on its way.
  pollfd p{caller, POLLIN, 0};
  while (poll(&p, 1, 50) > 0) {
    char buffer[65536];
    const ssize_t n = read(caller, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  const std::string err = ReadAll(errPipe[0]);
  close(errPipe[0]);
  std::filesystem::remove(drop);

  ASSERT_TRUE(ended) << "the door did not end; it said: " << err;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << err;
  if (c.exitCode != 0) {
    EXPECT_NE(err.find(c.errorSays), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
  } else {
    EXPECT_TRUE(keySent);
    EXPECT_EQ(shown.find("CTerm:Font:") != std::string::npos, c.cterm);
    // The cursor shown and the colours reset, last of all.
    EXPECT_TRUE(shown.ends_with("\x1b[0m\x1b[?25h")) << "the door's last bytes leave modes set";
    // The connection is the BBS's again: open, and as blocking as it was.
    EXPECT_EQ(fcntl(door, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(write(door, "x", 1), 1);
    char x = 0;
    EXPECT_EQ(read(caller, &x, 1), 1);
    if (c.link == Link::Tcp) {
      // Each frame out as written, not held for the caller's delayed ACK; the BBS's
      // setting back at the end.
      EXPECT_EQ(noDelayInShow, 1);
      EXPECT_EQ(NoDelay(door), 0);
    }
    if (c.link == Link::Pty) {
      termios after{};
      ASSERT_EQ(tcgetattr(door, &after), 0);
      EXPECT_EQ(after.c_lflag, foundModes.c_lflag);
      EXPECT_EQ(after.c_iflag, foundModes.c_iflag);
      EXPECT_EQ(after.c_oflag, foundModes.c_oflag);
    }
  }
  close(caller);
  close(door);
}

INSTANTIATE_TEST_SUITE_P(Door, Door, testing::ValuesIn(Cases), testing_support::CaseName<DoorCase>);

}  // namespace
