// Seconds to record one whole run (the band's default cycle, the wipe, the credits and the
// two-second hold) and the size of what comes out, per format: glowbug-record started as a
// child each time, since a process runs the program once. Prints the best of three runs and
// the recorder's peak resident memory, which stays the same for a run ten times as long and
// for the longest one the key allows ("quick" leaves those two out).
//
// usage: record_bench [RUNS] [quick]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool Record(const std::vector<std::string>& arguments, double& seconds, long& peakKb) {
  std::vector<std::string> argv = {GLOWBUG_RECORD_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The recorder reports where its file went on standard output: a place that takes writes.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakKb = usage.ru_maxrss;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const bool quick = argc > 2 && std::string(argv[2]) == "quick";
  // Scratch files in $TMPDIR, or else next to this program in the build tree.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : RECORD_BENCH_SCRATCH) +
                        "/record_bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* file;
    bool lengthy = false;
  };
  const std::vector<Case> cases = {
      {"APNG, 720x540", {}, "run.png"},
      {"GIF, 720x540", {}, "run.gif"},
      {"APNG, 720x400 (dots)", {"--aspect", "dots"}, "dots.png"},
      {"GIF, 720x400 (dots)", {"--aspect", "dots"}, "dots.gif"},
      {"APNG, 640x480 (8-dot cells)", {"--cells", "8"}, "run8.png"},
      {"APNG, 1440x1080 (scale 2)", {"--scale", "2"}, "run2.png"},
      {"GIF, 1440x1080 (scale 2)", {"--scale", "2"}, "run2.gif"},
      // The run and the text alone: what every other line spends before it encodes.
      {"asciicast, 80x25", {}, "run.cast"},
      {"MP4 (H.264), 720x540", {}, "run.mp4"},
      {"WebM (VP9), 720x540", {}, "run.webm"},
      {"PNG still of the logo", {"--still", "0"}, "logo.png"},
      {"APNG, ten band cycles", {"--key-at", "112000"}, "ten.png", true},
      {"APNG, key at 600 s", {"--key-at", "600000"}, "longest.png", true},
      {"WebM, key at 600 s", {"--key-at", "600000"}, "longest.webm", true},
  };
  std::printf("%-30s %10s %12s %10s\n", "recording", "seconds", "bytes", "peak KB");
  int failures = 0;
  for (const Case& c : cases) {
    if (quick && c.lengthy) continue;
    const std::string path = folder + "/" + c.file;
    double best = 1e9;
    long peakKb = 0;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
      std::vector<std::string> args = c.options;
      args.push_back("-o");
      args.push_back(path);
      double seconds = 0;
      long kb = 0;
      ok = Record(args, seconds, kb);
      best = std::min(best, seconds);
      peakKb = std::max(peakKb, kb);
    }
    struct stat st {};
    if (!ok || stat(path.c_str(), &st) != 0) {
      std::printf("%-30s %10s\n", c.what, "failed");
      ++failures;
      continue;
    }
    std::printf("%-30s %10.3f %12lld %10ld\n", c.what, best, static_cast<long long>(st.st_size),
                peakKb);
    unlink(path.c_str());
  }
  rmdir(folder.c_str());
  return failures == 0 ? 0 : 1;
}
