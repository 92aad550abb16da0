// The page's address parameters as the page hands them over: "--name value" pairs.
#include "hosts/web/page_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  std::vector<const char*> args;
  bool ok;
  int64_t screenMs;
  size_t keys;
};

TEST(PageOptions, TakeAMomentAndKeysAndRefuseEverythingElse) {
  const OptionCase cases[] = {
      {{}, true, -1, 0},
      {{"--glowbug-test-screen", "2240"}, true, 2240, 0},
      {{"--glowbug-test-screen", "10000", "--glowbug-test-key", "1000:39", "--glowbug-test-key",
        "1100:1c"},
       true,
       10000,
       2},
      // glowbug-render's bound, for the moment and for a key's.
      {{"--glowbug-test-screen", "600000", "--glowbug-test-key", "600000:1c"}, true, 600000, 1},
      {{"--glowbug-test-screen", "600001"}, false, 0, 0},
      {{"--glowbug-test-screen", "86400000"}, false, 0, 0},
      {{"--glowbug-test-screen", "1000", "--glowbug-test-key", "600001:1c"}, false, 0, 0},
      {{"--glowbug-test-key", "1000:39"}, false, 0, 0},  // a key needs the virtual clock
      {{"--glowbug-test-screen", "-5"}, false, 0, 0},
      {{"--glowbug-test-screen", "12x"}, false, 0, 0},
      {{"--glowbug-test-screen"}, false, 0, 0},
      {{"--glowbug-test-screen", "0", "--glowbug-test-key", "1000"}, false, 0, 0},
      {{"--glowbug-test-screen", "0", "--glowbug-test-key", "1000:zz"}, false, 0, 0},
      // The names a shared link could carry are no test parameters.
      {{"--screen", "1000"}, false, 0, 0},
      {{"--clock", "real"}, false, 0, 0},
  };
  for (const OptionCase& c : cases) {
    std::vector<const char*> argv{"glowbug"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    web::PageOptions options;
    std::string error;
    const bool ok =
        web::ParsePageOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ok, c.ok) << line << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(options.screenMs, c.screenMs) << line;
    EXPECT_EQ(options.keys.size(), c.keys) << line;
  }
}

}  // namespace
