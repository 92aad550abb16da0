// One run of DOSBox 0.74 for a test: a scratch folder mounted as C:, a configuration made for
// repeatable runs, a batch file that drives it and ends it with `exit`, keys sent with xdotool
// while the program runs, a host timeout over all of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dosbox {

// Something done to the DOSBox window `afterMs` after `program` first shows in its title
// ("Program: GLOWBUG"): a key sent (an X keysym name, as xdotool takes it), or a screenshot
// taken by DOSBox itself (on F12, a key the program never sees: the session's mapper takes it
// from the emulated keyboard, which has every other key DOSBox gives it). Each action happens once,
// and only while `program` still shows; one that falls due after the program has gone is dropped.
// Actions that fall due at the same poll happen in the order listed.
struct Action {
  std::string program;
  int afterMs = 0;
  std::string keysym;  // empty: a screenshot
};

// The processor time DOSBox's whole process takes (user and system, all its threads) from
// `fromMs` to `toMs` after `program` first shows in the title.
struct CpuWindow {
  std::string program;
  int fromMs = 0, toMs = 0;
};

struct Options {
  std::vector<std::string> batchLines;       // RUN.BAT, without line ends
  std::vector<std::filesystem::path> files;  // copied into C:\ before the start
  std::vector<Action> actions;
  CpuWindow cpu;  // none when `program` is empty
  std::chrono::seconds timeout{60};
  int cycles = 20000;               // 0: DOSBox's own default, core=auto and cycles=auto
  std::string machine = "vgaonly";  // DOSBox's machine=: the adapter and its BIOS
};

struct Result {
  bool started = false;                   // a DOSBox window came up
  bool timedOut = false;                  // killed by the host timeout
  int exitStatus = -1;                    // DOSBox's own
  std::vector<std::string> programsSeen;  // in the title, in order of first sight
  int keysSent = 0;
  int actionsDone = 0;  // the others were dropped
  // Of the CPU window, when it was reached while the program still ran; else negative.
  double cpuSeconds = -1, wallSeconds = -1;
  std::vector<std::filesystem::path> screenshots;  // in the order taken
  std::string log;                                 // DOSBox's output, for failure messages
};

class Session {
 public:
  Session();   // makes the scratch folder
  ~Session();  // removes it, unless GLOWBUG_KEEP_DOSBOX_SCRATCH is set
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Result Run(const Options& options);

  const std::filesystem::path& Drive() const { return drive_; }
  // The bytes of a file in C:\; empty and `exists` false when there is none.
  std::string ReadFile(const std::string& name, bool* exists = nullptr) const;

 private:
  Result RunOnce(const Options& options);

  std::filesystem::path root_;
  std::filesystem::path drive_;
  std::filesystem::path captures_;
};

// Lines for a batch file that record ERRORLEVEL, as a number, in `file` (a ladder of IF
// ERRORLEVEL tests; DOSBox's redirection would take the whole line, so the number goes
// through a variable).
std::vector<std::string> RecordErrorLevel(const std::string& file);

// Why DOSBox tests cannot run here, or empty when they can.
std::string MissingPrerequisite();

}  // namespace dosbox
