// glowbug on a fake Linux console (fake_console.cpp, preloaded over a pty) that is busy when
// the show hands its own font back: tried again, and where it still refuses, said on standard
// error with the way back, exit code 1.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/pty_child.h"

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
    testing_support::PtyStart run;
    run.argv = {GLOWBUG_PATH, "--graphics=console"};
    // A sanitizer's build wants its own runtime first; the fake's ioctl comes after it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.set = {
        {"TERM", "linux"},
        {"LD_PRELOAD", FAKE_CONSOLE_PATH},
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
        {"FAKE_CONSOLE_LOG", log},
        {"FAKE_CONSOLE_BUSY_FROM", c.busyFrom},
        {"FAKE_CONSOLE_BUSY_UNTIL", c.busyUntil}};
    run.stderrPath = err;
    testing_support::PtyChild pty(run);
    ASSERT_TRUE(pty.started());
    const int master = pty.master();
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
      if (pty.Ended(status)) break;
    }
    if (!pty.Ended(status)) {
      kill(pty.pid(), SIGKILL);
      status = pty.WaitForEnd();
    }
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
