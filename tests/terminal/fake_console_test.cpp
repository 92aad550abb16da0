// glowbug on a fake Linux console (fake_console.cpp, preloaded over a pty) that is busy when
// the show hands its own font back: tried again, and where it still refuses, said on standard
// error with the way back, exit code 1. A show with colours of its own: they go into the
// console's colour map with the show's font, and the console's own come back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// glowbug on the fake console with `arguments` after --graphics=console and `environment`
// beside the fake's own; a key once the band runs, then the wipe, the credits and the end.
// The exit status; standard error in `err`.
int RunOnFakeConsole(const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment,
                     const std::string& err) {
  testing_support::PtyStart run;
  run.argv = {GLOWBUG_PATH, "--graphics=console"};
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  // A sanitizer's build wants its own runtime first; the fake's ioctl comes after it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  run.set = {
      {"TERM", "linux"},
      {"LD_PRELOAD", FAKE_CONSOLE_PATH},
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
  run.set.insert(run.set.end(), environment.begin(), environment.end());
  run.stderrPath = err;
  testing_support::PtyChild pty(run);
  if (!pty.started()) {
    ADD_FAILURE() << "glowbug did not start";
    return -1;
  }
  const int master = pty.master();
  const Clock::time_point start = Clock::now();
  bool keySent = false;
  int status = -1;
  char buffer[65536];
  while (Clock::now() - start < std::chrono::seconds(30)) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) (void)!read(master, buffer, sizeof buffer);
    if (!keySent && Clock::now() - start > std::chrono::milliseconds(1500)) {
      if (write(master, "x", 1) != 1) ADD_FAILURE() << "the key was not written";
      keySent = true;
    }
    if (pty.Ended(status)) break;
  }
  if (!pty.Ended(status)) {
    kill(pty.pid(), SIGKILL);
    status = pty.WaitForEnd();
  }
  return status;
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
    const int status = RunOnFakeConsole({},
                                        {{"FAKE_CONSOLE_LOG", log},
                                         {"FAKE_CONSOLE_BUSY_FROM", c.busyFrom},
                                         {"FAKE_CONSOLE_BUSY_UNTIL", c.busyUntil}},
                                        err);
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

// An XBIN logo of every attribute with a palette of its own and iCE colours.
std::string XbinWithPalette(const std::array<uint8_t, 48>& palette) {
  std::string file = "XBIN\x1a";
  for (const int v : {80, 25}) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>(v >> 8);
  }
  file += static_cast<char>(16);    // font height
  file += static_cast<char>(0x09);  // a palette, non-blink
  file.append(reinterpret_cast<const char*>(palette.data()), palette.size());
  for (int i = 0; i < 2000; ++i) {
    file += static_cast<char>(0xB1);
    file += static_cast<char>(i & 0xFF);
  }
  return file;
}

TEST(FakeConsole, AShowsOwnColoursGoIntoTheColourMapAndTheConsolesComeBack) {
  std::array<uint8_t, 48> palette{};
  for (size_t i = 0; i < 48; ++i) palette[i] = static_cast<uint8_t>((i * 37 + 5) % 64);
  // The console's map in ANSI order (entry 1 red: VGA colour 4), 8 bits a channel.
  constexpr int VgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string want;
  char hex[8];
  for (int entry = 0; entry < 16; ++entry)
    for (int channel = 0; channel < 3; ++channel) {
      const int v =
          palette[static_cast<size_t>(3 * ((entry & 8) | VgaOfAnsi[entry & 7]) + channel)];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(((v << 2) | (v >> 4)) & 0xFF));
      want += hex;
    }
  const std::string folder = std::filesystem::temp_directory_path().string() +
                             "/glowbug-fake-console-colours-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string logo = folder + "/logo.xb", maps = folder + "/maps", err = folder + "/stderr";
  {
    std::ofstream out(logo, std::ios::binary);
    out << XbinWithPalette(palette);
  }
  const int status = RunOnFakeConsole({"--logo", logo}, {{"FAKE_CONSOLE_CMAP_LOG", maps}}, err);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(err);
  std::vector<std::string> lines;
  std::istringstream in(ReadText(maps));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
      << "the show's colours never reached the console";
  // The fake console's own map is all black; it is the last one set.
  EXPECT_EQ(lines.back(), std::string(96, '0'));
  std::filesystem::remove_all(folder);
}

}  // namespace
