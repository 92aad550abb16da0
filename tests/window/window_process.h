// glowbug-window and the X tools as child processes of a test or a measurement.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A child process with some variables of this environment set (or, given nullopt, removed),
// standard input from /dev/null and standard error into a file. Killed if still running when
// it goes out of scope. Given `reachedDisplay` (whether the child has got past its X display,
// say by its first picture), a child that ends saying the display refused it is started again,
// for up to testing_support::DisplayRetryLimit.
class Child {
 public:
  Child(const std::string& path, const EnvironmentChanges& changes, const std::string& stderrPath,
        const std::vector<std::string>& arguments = {},
        const std::function<bool()>& reachedDisplay = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  // The exit code (128 + the signal for a signal), or nullopt if it still runs after `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

 private:
  void Spawn(const std::string& path, const EnvironmentChanges& changes,
             const std::string& stderrPath, const std::vector<std::string>& arguments);
  pid_t pid_ = -1;
  std::string error_;
  std::optional<int> status_;
};

// Runs a program from PATH to its end; its exit code, 127 if it cannot be started.
int RunTool(std::vector<std::string> argv);

// Gives `window` the focus and holds `key` (an xdotool key name) down for a tenth of a
// second through the X server's keyboard.
bool PressKey(unsigned long window, const std::string& key);

// A bare X server (Xvfb) has no window manager, and without one full screen is never carried
// out: this brings openbox along for as long as it lives, when none is there.
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

std::string ReadText(const std::string& path);

// A new empty folder in the system's temporary folder, named after `stem`; empty on failure.
std::string MakeScratchFolder(const std::string& stem);

}  // namespace window_test
