// glowbug-make's time on this machine, a whole run as a person starts it (goal: at most
// 100 ms for a .COM and for a page), and the sizes of what it writes beside the built-in
// show's. Prints one line per case: the median and the slowest of the runs, the size.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string Make = GLOWBUG_MAKE_PATH;
const std::string Page = GLOWBUG_PAGE_FILE;
const std::string Examples = GLOWBUG_EXAMPLES_DIR;
constexpr int Runs = 21;

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(const char* what, std::vector<std::string> args, const std::string& output) {
  args.insert(args.begin(), Make);
  args.push_back("-o");
  args.push_back(output);
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!Run(args)) {
      std::printf("%-34s failed\n", what);
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %6.1f ms  slowest %6.1f ms  %8ju bytes\n", what, ms[ms.size() / 2],
              ms.back(), static_cast<uintmax_t>(std::filesystem::file_size(output)));
}

}  // namespace

int main() {
  const std::string scratch = std::filesystem::temp_directory_path() / "glowbug-kit-bench";
  std::filesystem::create_directories(scratch);
  const std::vector<std::string> example = {"--logo",    Examples + "/logo.ans",
                                            "--banner",  Examples + "/banner.ans",
                                            "--credits", Examples + "/credits.txt"};
  std::printf("glowbug-make, %d runs each (goal: at most 100 ms)\n", Runs);
  Measure(".COM, the built-in show", {}, scratch + "/BUILTIN.COM");
  Measure(".COM, the example show", example, scratch + "/EXAMPLE.COM");
  if (std::filesystem::exists(Page)) {
    std::vector<std::string> page = {"--page", Page};
    Measure("page, the built-in show", page, scratch + "/built-in.html");
    page.insert(page.end(), example.begin(), example.end());
    Measure("page, the example show", page, scratch + "/example.html");
  } else {
    std::printf("page: no web build at %s (cmake --build --preset web)\n", Page.c_str());
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
