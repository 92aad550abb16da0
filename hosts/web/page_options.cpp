/*
 * Reads the arguments strictly as name and value pairs and fills a PageOptions, stopping at the
 * first bad pair with a message in `error`. Both options put their moments through the same bound
 * check. The rule that ties the two together waits until the loop is done, so they may come in
 * either order. After a failure `options` may still hold the pairs read before it.
 */
#include "hosts/web/page_options.h"

#include <string_view>

#include "common/command_line/latest_moment.h"
#include "common/command_line/parse_number.h"

namespace web {

namespace {

// The moments glowbug-render takes, so that every moment of the page has its reference.
bool MomentWithinBound(std::string_view text, uint64_t& ms) {
  return command_line::ParseNumber(text, ms) && ms <= command_line::LatestMomentMs;
}

}  // namespace

bool ParsePageOptions(int argc, const char* const* argv, PageOptions& options, std::string& error) {
  const std::string screen = std::string("--") + ScreenParameter;
  const std::string key = std::string("--") + KeyParameter;
  const std::string bound = std::to_string(command_line::LatestMomentMs);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      // The dashes are dropped so that the message names the address parameter:
      // "--glowbug-test-key" alone gives "glowbug-test-key needs a value".
      error = std::string(arg.substr(arg.starts_with("--") ? 2 : 0)) + " needs a value";
      return false;
    }
    const std::string_view value = argv[++i];
    if (arg == screen) {
      uint64_t ms = 0;
      if (!MomentWithinBound(value, ms)) {
        error = std::string(ScreenParameter) + " wants milliseconds from 0 to " + bound +
                ", not '" + std::string(value) + "'";
        return false;
      }
      options.screenMs = static_cast<int64_t>(ms);
    } else if (arg == key) {
      // "5000:1c" splits at index 4 into atMs 5000 and code 0x1c.
      const size_t colon = value.find(':');
      PageOptions::Key at{};
      if (colon == std::string_view::npos || !MomentWithinBound(value.substr(0, colon), at.atMs) ||
          !command_line::ParseNumber(value.substr(colon + 1), at.code, 16)) {
        error = std::string(KeyParameter) + " wants MS:CODE, MS from 0 to " + bound +
                ", e.g. 5000:1c, not '" + std::string(value) + "'";
        return false;
      }
      options.keys.push_back(at);
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  if (!options.keys.empty() && options.screenMs < 0) {
    error = std::string(KeyParameter) + " goes with " + ScreenParameter;
    return false;
  }
  return true;
}

}  // namespace web
