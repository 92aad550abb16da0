// glowbug on a fake Linux console (fake_console.cpp, preloaded over a pty) that is busy when
// the show hands its own font back: tried again, and where it still refuses, said on standard
// error with the way back, exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct BusyCase {
  const char* name;
  const char* busyFrom;   // the first font set refused: 1 is the check at the start,
  const char* busyUntil;  // 2 the show's font, 3 on the console's own going back
  int exitCode;
  bool said;            // the line on standard error
  const char* lastSet;  // the log's last line
};

TEST(FakeConsole, AConsoleBusyWithItsOwnFontBackIsAskedAgainThenTold) {
  const BusyCase cases[] = {
      {"never busy", "", "", 0, false, "set 8x16 ok\n"},
      {"busy once as its font goes back", "3", "3", 0, false, "set 8x16 ok\n"},
      {"busy for good as its font goes back", "3", "", 1, true, "set 8x16 EBUSY\n"},
  };
  const std::string folder = std::filesystem::temp_directory_path().string() +
                             "/glowbug-fake-console-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = folder + "/log", err = folder + "/stderr";
    std::filesystem::remove(log);
    int master = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    const pid_t child = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("TERM", "linux", 1);
      setenv("LD_PRELOAD", FAKE_CONSOLE_PATH, 1);
      // A sanitizer's build wants its own runtime first; the fake's ioctl comes after it.
      const char* asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS",
             (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
      setenv("FAKE_CONSOLE_LOG", log.c_str(), 1);
      setenv("FAKE_CONSOLE_BUSY_FROM", c.busyFrom, 1);
      setenv("FAKE_CONSOLE_BUSY_UNTIL", c.busyUntil, 1);
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDERR_FILENO);
      execl(GLOWBUG_PATH, GLOWBUG_PATH, "--graphics=console", static_cast<char*>(nullptr));
      _exit(127);
    }
    const Clock::time_point start = Clock::now();
    bool keySent = false;
    int status = -1;
    char buffer[65536];
    // A key once the band runs; then the wipe and the credits, and the end.
    while (Clock::now() - start < std::chrono::seconds(30)) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) (void)!read(master, buffer, sizeof buffer);
      if (!keySent && Clock::now() - start > std::chrono::milliseconds(1500)) {
        ASSERT_EQ(write(master, "x", 1), 1);
        keySent = true;
      }
      if (waitpid(child, &status, WNOHANG) == child) break;
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    close(master);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << ReadText(err);
    const std::string said = ReadText(err);
    if (c.said) {
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_NE(said.find("glowbug: the console's own font could not be put back"),
                std::string::npos)
          << said;
      EXPECT_NE(said.find("setfont"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    const std::string sets = ReadText(log);
    EXPECT_TRUE(sets.ends_with(c.lastSet)) << sets;
    // Asked more than once before it is told.
    if (c.said) {
      EXPECT_GE(std::count(sets.begin(), sets.end(), 'B'), 3) << sets;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
