// The options every executable shares: --help and --version answer on standard output with
// exit 0, an option none of them knows is refused with the usage on standard error and 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glowbug_version.h"
#include "tests/support/child_process.h"

namespace {

using testing_support::ChildResult;
using testing_support::RunChild;

struct Executable {
  const char* name;
  const char* path;
};

const std::vector<Executable> Executables = {
    {"glowbug", GLOWBUG_PATH},
    {"glowbug-window", GLOWBUG_WINDOW_PATH},
    {"glowbug-record", GLOWBUG_RECORD_PATH},
    {"glowbug-trace", GLOWBUG_TRACE_PATH},
    {"glowbug-render", GLOWBUG_RENDER_PATH},
    {"glowbug-art", GLOWBUG_ART_PATH},
};

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

TEST(CommandLine, HelpIsTheUsageOnStandardOutput) {
  for (const Executable& e : Executables) {
    SCOPED_TRACE(e.name);
    for (const char* option : {"--help", "-h"}) {
      const ChildResult r = RunChild({e.path, option});
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_TRUE(StartsWith(r.out, std::string("usage: ") + e.name + " ")) << r.out;
      for (const char* word : {"--help", "--version", "xit code", "standard "})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(CommandLine, VersionIsTheNameAndTheProjectVersion) {
  for (const Executable& e : Executables) {
    SCOPED_TRACE(e.name);
    const ChildResult r = RunChild({e.path, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(e.name) + " " + glowbug::Version + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLine, AnUnknownOptionIsRefusedWithTheUsage) {
  for (const Executable& e : Executables) {
    for (const char* option : {"--no-such-option", "-q", "--version=2"}) {
      SCOPED_TRACE(std::string(e.name) + " " + option);
      const ChildResult r = RunChild({e.path, option});
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(StartsWith(r.err, std::string(e.name) + ": ")) << r.err;
      EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(std::string("\nusage: ") + e.name + " "), std::string::npos) << r.err;
    }
  }
}

}  // namespace
