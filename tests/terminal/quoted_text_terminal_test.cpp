// A shared show file or drawing whose text would set the terminal's title, write its clipboard
// (OSC 52) and clear its screen, given to the tools in a pty whose bytes a libvterm terminal
// reads: the title and the clipboard stay unchanged and the screen keeps what it showed.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_child.h"

namespace {

const std::string Attack = "\x1b]0;PWNED\x07\x1b]52;c;c2VjcmV0\x07\x1b[2J\x1b[H";

// What a terminal did with the bytes: titles set, OSC commands it was sent, the top row.
struct Terminal {
  std::vector<std::string> titles, oscs;
  std::string topRow;
};

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_TITLE) static_cast<Terminal*>(user)->titles.emplace_back(value->string);
  return 1;
}

int Osc(const char* command, size_t length, void* user) {
  static_cast<Terminal*>(user)->oscs.emplace_back(command, length);
  return 1;
}

Terminal Play(const std::string& bytes) {
  Terminal terminal;
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = SetTermProp;
  vterm_screen_set_callbacks(screen, &callbacks, &terminal);
  VTermParserCallbacks fallbacks{};
  fallbacks.osc = Osc;
  vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks, &terminal);
  vterm_screen_reset(screen, 1);
  // What the screen showed before the tool ran.
  const std::string before = "KEPT\r\n";
  vterm_input_write(vt, before.data(), before.size());
  vterm_input_write(vt, bytes.data(), bytes.size());
  char row[81] = {};
  vterm_screen_get_text(screen, row, 80, VTermRect{0, 1, 0, 80});
  terminal.topRow = row;
  vterm_free(vt);
  return terminal;
}

// Everything the program writes to the pty (standard output and error both), to its end.
std::string RunInPty(const std::vector<std::string>& argv) {
  testing_support::PtyChild child(testing_support::InTerminal(argv));
  std::string out;
  if (!child.started()) return out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{child.master(), POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      int status = 0;
      if (child.Ended(status)) break;
      continue;
    }
    const ssize_t n = read(child.master(), buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program and its pty's last writer are gone
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

TEST(QuotedTextInATerminal, LeavesTheTitleTheClipboardAndTheScreen) {
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-quoted");
  const auto write = [&folder](const std::string& name, const std::string& content) {
    testing_support::WriteFile(folder + "/" + name, content);
    return folder + "/" + name;
  };
  const std::string show = write("evil.show", Attack + " = x\n");
  const std::string rows = write("rows.show", "rows = " + Attack + "\n");
  // A drawing whose SAUCE title is the attack, and one whose version is.
  std::string sauce(128, ' ');
  sauce.replace(0, 7, "SAUCE00");
  sauce.replace(7, Attack.size(), Attack);
  const std::string titled = write("titled.ans", "hello\x1a" + sauce);
  sauce.replace(5, 2, "\x1b]");
  const std::string version = write("version.ans", "hello\x1a" + sauce);
  const std::vector<std::vector<std::string>> runs = {
      {GLOWBUG_MAKE_PATH, "--show", show, "-o", folder + "/X.COM"},
      {GLOWBUG_MAKE_PATH, "--show", rows, "-o", folder + "/X.gif"},
      {GLOWBUG_MAKE_PATH, "--logo", version, "-o", folder + "/X.html"},
      {GLOWBUG_MAKE_PATH, "-o", folder + "/" + Attack},
      {GLOWBUG_ART_PATH, "info", titled},
      {GLOWBUG_RENDER_PATH, version, "-o", folder + "/x.png"},
  };
  for (const std::vector<std::string>& argv : runs) {
    SCOPED_TRACE(testing::PrintToString(argv));
    const std::string bytes = RunInPty(argv);
    EXPECT_NE(bytes.find("glowbug-"), std::string::npos) << "nothing said";
    const Terminal terminal = Play(bytes);
    EXPECT_TRUE(terminal.titles.empty()) << terminal.titles[0];
    EXPECT_TRUE(terminal.oscs.empty()) << terminal.oscs[0];
    EXPECT_EQ(terminal.topRow.substr(0, 4), "KEPT") << testing::PrintToString(bytes);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
