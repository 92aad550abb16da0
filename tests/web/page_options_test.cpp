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
      {{"--screen", "2240"}, true, 2240, 0},
      {{"--screen", "10000", "--key", "1000:39", "--key", "1100:1c"}, true, 10000, 2},
      {{"--key", "1000:39"}, false, 0, 0},  // a key needs the virtual clock
      {{"--screen", "-5"}, false, 0, 0},
      {{"--screen", "12x"}, false, 0, 0},
      {{"--screen"}, false, 0, 0},
      {{"--screen", "0", "--key", "1000"}, false, 0, 0},
      {{"--screen", "0", "--key", "1000:zz"}, false, 0, 0},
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
