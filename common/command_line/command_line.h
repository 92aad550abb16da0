// What every Glowbug executable does with --help, --version and a command line it cannot
// take, so that all of them answer alike: help and version on standard output with exit 0,
// a refusal as one line on standard error with exit 2.
#pragma once

#include <string>

namespace command_line {

constexpr int BadUsage = 2;

// A command line the executable cannot take, thrown where the tools find it and caught in
// main, which refuses it (Refuse, OptionParser::Refuse): not a std::exception, so that no
// handler of a failure (exit 1) takes it by mistake.
struct Refusal {
  std::string reason;
};

// "glowbug-trace 1.0.0" on standard output; returns 0, the exit code.
int PrintVersion(const char* program);

// The usage on standard output; returns 0.
int PrintHelp(const char* usage);

// "program: reason" and "Try 'program --help'." on standard error; returns BadUsage.
int Refuse(const char* program, const std::string& reason);

}  // namespace command_line
