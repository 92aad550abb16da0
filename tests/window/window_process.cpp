/*
 * Starts programs with posix_spawn and reaps them with waitpid. Child builds the environment and
 * arguments, starts the program and, given a predicate, starts it again while its standard error
 * says the display refused it; pid_ and status_ carry the outcome on to Wait and the destructor.
 * PressKey drives xdotool through RunTool, and WindowManager keeps openbox running from its
 * constructor to its destructor.
 */
#include "tests/window/window_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/display_refusal.h"
#include "tests/window/x_window.h"

extern char** environ;

namespace window_test {

using namespace std::chrono_literals;

Child::Child(const std::string& path, const EnvironmentChanges& changes,
             const std::string& stderrPath, const std::vector<std::string>& arguments,
             const std::function<bool()>& reachedDisplay) {
  Spawn(path, changes, stderrPath, arguments);
  if (!reachedDisplay) return;
  // One deadline covers all the attempts together; a child still running when it passes is left
  // running.
  const auto until = std::chrono::steady_clock::now() + testing_support::DisplayRetryLimit;
  while (pid_ > 0 && !reachedDisplay() && std::chrono::steady_clock::now() < until) {
    if (!Wait(0ms)) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    // Ended before it reached the display: the test's failure, unless the display refused it.
    if (!testing_support::DisplayRefused(ReadText(stderrPath))) return;
    std::this_thread::sleep_for(testing_support::DisplayRetryPause);
    // Wait returns a stored status without asking the system, and the destructor skips a child
    // that has one, so the old status must go before the next start.
    status_.reset();
    Spawn(path, changes, stderrPath, arguments);
  }
}

void Child::Spawn(const std::string& path, const EnvironmentChanges& changes,
                  const std::string& stderrPath, const std::vector<std::string>& arguments) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& c : changes) changed = changed || c.first == name;
    // Inherited entries that are to change are dropped here, so each changed name appears only
    // once, with its new value.
    if (!changed) env.push_back(entry);
  }
  for (const auto& c : changes)
    if (c.second) env.push_back(c.first + "=" + *c.second);
  // These pointers lead into the strings of env, so env must be complete first: growing it could
  // move them.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Truncated at each start, so that a retry is judged by its own message alone.
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself rather than setting errno.
  if (spawned != 0) {
    error_ = "cannot start " + path + ": " + std::strerror(spawned);
    pid_ = -1;
  }
}

Child::~Child() {
  // A stored status means the child is already reaped and its pid may belong to another process.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Child::Wait(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!status_ && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // SIGKILL (9) gives 137, as does a plain exit with 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Tested after waitpid, so a timeout of zero still polls once.
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  // Still empty if the child never started.
  return status_;
}

int RunTool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 127;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool PressKey(unsigned long window, const std::string& key) {
  if (RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}) != 0) return false;
  if (RunTool({"xdotool", "keydown", key}) != 0) return false;
  std::this_thread::sleep_for(100ms);
  return RunTool({"xdotool", "keyup", key}) == 0;
}

WindowManager::WindowManager() {
  XDisplay x;
  // With a manager already there pid_ stays -1, and the destructor leaves that one alone.
  if (!x.Open() || x.HasWindowManager()) return;
  char name[] = "openbox";
  char* argv[] = {name, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, name, &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // At most 500 waits of 10 ms, about 5 s.
  for (int i = 0; pid_ > 0 && i < 500 && !x.HasWindowManager(); ++i)
    std::this_thread::sleep_for(10ms);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string MakeScratchFolder(const std::string& stem) {
  try {
    return testing_support::MakeTempFolder(std::filesystem::temp_directory_path().string(), stem);
  } catch (const std::exception&) {
    return {};
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  // A file that cannot be opened gives an empty string, like an empty file.
  s << in.rdbuf();
  return s.str();
}

}  // namespace window_test
