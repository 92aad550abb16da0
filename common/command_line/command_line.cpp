#include "common/command_line/command_line.h"

#include <cstdio>

#include "common/files/shown_name.h"
#include "glowbug_version.h"

namespace command_line {

int PrintVersion(const char* program) {
  std::printf("%s %s\n", program, glowbug::Version);
  // Output is buffered, so a failed write may show only at the flush; that gives exit code 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintHelp(const char* usage) {
  std::fputs(usage, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Refuse(const char* program, const std::string& reason) {
  // The reason quotes what was typed, or a file's text: shown on one line, nothing in it that a
  // terminal would act on.
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, files::ShownName(reason).c_str(),
               program);
  return BadUsage;
}

}  // namespace command_line
