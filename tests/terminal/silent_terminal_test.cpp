// A terminal that answers none of the questions asked at start: glowbug asks once, waits its
// bounded time and draws text cells; no picture goes out.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SilentTerminal, TextWithinTheBoundedWait) {
  int master = -1;
  winsize ws{};
  ws.ws_col = 125;
  ws.ws_row = 41;
  ws.ws_xpixel = 1000;
  ws.ws_ypixel = 697;
  const Clock::time_point start = Clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("TMUX");
    unsetenv("STY");
    execl(GLOWBUG_PATH, GLOWBUG_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  double firstFrameS = -1;
  char buffer[65536];
  // The text output's first frame starts by clearing the screen in the default colours.
  const std::string firstFrame = "\x1b[0m\x1b[2J";
  while (Clock::now() - start < std::chrono::seconds(4)) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (firstFrameS < 0 && out.find(firstFrame) != std::string::npos)
      firstFrameS = std::chrono::duration<double>(Clock::now() - start).count();
    if (firstFrameS >= 0 &&
        std::chrono::duration<double>(Clock::now() - start).count() > firstFrameS + 0.3)
      break;
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_NE(out.find("\x1b_Gi=31,"), std::string::npos) << "the kitty query was not asked";
  EXPECT_NE(out.find("\x1b[c"), std::string::npos);
  ASSERT_GE(firstFrameS, 0) << "no text frame";
  // The wait for answers is half a second; the machine starts at once after it.
  EXPECT_GE(firstFrameS, 0.45);
  EXPECT_LT(firstFrameS, 2.0);
  EXPECT_EQ(out.find("a=T"), std::string::npos) << "a kitty picture went out";
  EXPECT_EQ(out.find("\x1bP9;1q"), std::string::npos) << "a sixel picture went out";
}

}  // namespace
