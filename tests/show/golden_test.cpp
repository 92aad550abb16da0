// The whole show as hashes: one line per wait of a run with a key at a chosen time, so that
// any change to what the band or the wipe puts in video memory, or to when, shows up here.
// After a deliberate change to the show (or its art), regenerate the file with
//   cmake --build <build dir> --target show-update-golden
// and look at what the diff says before committing it.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/show/show_trace.h"

namespace {

std::string Header() {
  return "# Glowbug, the show with A going down at " + std::to_string(show_test::WholeShowKeyMs) +
         " ms: per wait its time (ms), its length (ms) and FNV-1a-64 of B800:0000-1FFF";
}

std::vector<std::string> HashLines(const show_test::ShowTrace& show) {
  std::vector<std::string> lines = {Header()};
  for (size_t i = 0; i < show.run.events.size(); ++i) {
    const nlohmann::json& e = show.Event(i);
    if (e["ev"] != "wait") continue;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, show_test::Fnv1a(show.Video(i)));
    lines.push_back(e["t"].dump() + " " + e["ms"].dump() + " " + hash);
  }
  return lines;
}

TEST(Golden, EveryWaitOfTheWholeShowHashesAsRecorded) {
  const show_test::ShowTrace& show = show_test::WholeShow();
  ASSERT_EQ(show.run.exitCode, 0) << show.run.standardError;
  const std::vector<std::string> lines = HashLines(show);
  ASSERT_EQ(lines.size(), 1u + show_test::WholeShowFrames + 325);

  if (std::getenv("GLOWBUG_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(GLOWBUG_SHOW_GOLDEN);
    for (const std::string& line : lines) out << line << "\n";
    ASSERT_TRUE(out.good()) << "cannot write " << GLOWBUG_SHOW_GOLDEN;
    std::printf("wrote %zu lines to %s\n", lines.size(), GLOWBUG_SHOW_GOLDEN);
    return;
  }
  std::ifstream in(GLOWBUG_SHOW_GOLDEN);
  ASSERT_TRUE(in.good()) << "no golden file " << GLOWBUG_SHOW_GOLDEN;
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) golden.push_back(line);
  for (size_t i = 0; i < std::min(lines.size(), golden.size()); ++i) {
    const size_t wait = i - 1;
    ASSERT_EQ(lines[i], golden[i])
        << (i == 0 ? std::string("the header")
            : wait < static_cast<size_t>(show_test::WholeShowFrames)
                ? "band frame " + std::to_string(wait + 1)
                : "wipe step " + std::to_string(wait + 1 - show_test::WholeShowFrames));
  }
  EXPECT_EQ(lines.size(), golden.size());
}

}  // namespace
