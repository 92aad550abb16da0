// A terminal that answers none of the questions asked at start: glowbug asks once, waits its
// bounded time and draws text cells; no picture goes out. And a terminal whose answer comes
// in parts across that wait: no part of it is ever a key.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(SilentTerminal, TextWithinTheBoundedWait) {
  const Clock::time_point start = Clock::now();
  testing_support::PtyChild pty(testing_support::InTerminal({GLOWBUG_PATH}, {125, 41, 1000, 697}));
  ASSERT_TRUE(pty.started());
  const int master = pty.master();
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
  kill(pty.pid(), SIGTERM);
  pty.WaitForEnd();
  EXPECT_NE(out.find("\x1b_Gi=31,"), std::string::npos) << "the kitty query was not asked";
  EXPECT_NE(out.find("\x1b[c"), std::string::npos);
  ASSERT_GE(firstFrameS, 0) << "no text frame";
  // The wait for answers is half a second; the machine starts at once after it.
  EXPECT_GE(firstFrameS, 0.45);
  EXPECT_LT(firstFrameS, 2.0);
  EXPECT_EQ(out.find("a=T"), std::string::npos) << "a kitty picture went out";
  EXPECT_EQ(out.find("\x1bP9;1q"), std::string::npos) << "a sixel picture went out";
}

// An answer whose first bytes come within the start-up wait and the rest after it, as a busy
// machine or a slow link delivers it: the band runs on, since no part of it was a key.
TEST(SilentTerminal, AnAnswerAcrossTheStartUpWaitIsNoKey) {
  struct Case {
    const char* name;
    std::string first, rest;  // at once, and 0.7 s after the start
    const char* graphics;
  };
  // The first round's answer whole, then a part of the second round's (the sixel area, asked
  // of a terminal with sixel), in its question's place.
  const std::string sixelRound = "\x1b[?63;4c";
  const Case cases[] = {
      {"device attributes", "\x1b[?6", "2;4c", "--graphics=text"},
      {"a kitty graphics answer", "\x1b_Gi=31;EINVAL:not a", "ny image\x1b\\\x1b[?62;c",
       "--graphics=text"},
      {"a cell size", "\x1b[6;1", "7;8t\x1b[?62;c", "--graphics=text"},
      {"the sixel area", sixelRound + "\x1b[?2;0;10", "00;656S\x1b[?63;4c", "--graphics=auto"},
      {"the second round's device attributes", sixelRound + "\x1b[?2;0;1000;656S\x1b[?6", "3;4c",
       "--graphics=auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Clock::time_point start = Clock::now();
    testing_support::PtyChild pty(testing_support::InTerminal({GLOWBUG_PATH, c.graphics}));
    ASSERT_TRUE(pty.started());
    const int master = pty.master();
    bool firstSent = false, restSent = false;
    bool ended = false;
    char buffer[65536];
    // A key ends the band at once and the show within a few seconds; the band alone runs on.
    while (Clock::now() - start < std::chrono::seconds(6)) {
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0) {
        ended = true;
        break;
      }
      if (!firstSent && s > 0.05) {
        ASSERT_EQ(write(master, c.first.data(), c.first.size()),
                  static_cast<ssize_t>(c.first.size()));
        firstSent = true;
      }
      if (!restSent && s > 0.7) {
        ASSERT_EQ(write(master, c.rest.data(), c.rest.size()), static_cast<ssize_t>(c.rest.size()));
        restSent = true;
      }
      int status = 0;
      if (pty.Ended(status)) {
        ended = true;
        break;
      }
    }
    EXPECT_FALSE(ended) << "a part of the answer was taken as a key: the show ended";
    kill(pty.pid(), SIGTERM);
    pty.WaitForEnd();
  }
}

// A megabyte pasted while the start-up questions wait for their answers costs no more than
// the same bytes later (a few tenths of a second of CPU even in a sanitizer's build, where it
// once took 14 s), and a SIGTERM meanwhile is served at once.
TEST(SilentTerminal, APasteDuringTheStartUpQuestionsIsCheapAndSignalsAreServed) {
  testing_support::PtyChild pty(testing_support::InTerminal({GLOWBUG_PATH, "--graphics=text"}));
  ASSERT_TRUE(pty.started());
  const int master = pty.master();
  std::string paste;
  for (int line = 0; line < 1000; ++line) paste += std::string(1000, 'a') + "\r";
  const Clock::time_point start = Clock::now();
  size_t written = 0;
  char buffer[65536];
  // Until the paste is in and the machine has had the keys typed before it started.
  while (Clock::now() - start < std::chrono::seconds(20) &&
         (written < paste.size() || Clock::now() - start < std::chrono::milliseconds(1500))) {
    pollfd p[2] = {{master, POLLIN, 0}, {master, POLLOUT, 0}};
    poll(p, written < paste.size() ? 2 : 1, 20);
    if ((p[0].revents & POLLIN) != 0 && read(master, buffer, sizeof buffer) <= 0) break;
    if (written < paste.size() && (p[1].revents & POLLOUT) != 0) {
      const ssize_t n =
          write(master, paste.data() + written, std::min<size_t>(4096, paste.size() - written));
      if (n > 0) written += static_cast<size_t>(n);
    }
  }
  EXPECT_EQ(written, paste.size()) << "the paste was not taken in";
  const Clock::time_point sent = Clock::now();
  kill(pty.pid(), SIGTERM);
  int status = 0;
  while (!pty.Ended(status) && Clock::now() - sent < std::chrono::seconds(30)) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) {
      status = pty.WaitForEnd();
      break;
    }
  }
  const double servedS = std::chrono::duration<double>(Clock::now() - sent).count();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double cpuS = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  // What a person would notice: a second to end after SIGTERM, seconds of CPU for a paste.
  EXPECT_LT(servedS, 1.0);
  EXPECT_LT(cpuS, 4.0) << "the CPU of every child so far, this one's mostly";
}

}  // namespace
