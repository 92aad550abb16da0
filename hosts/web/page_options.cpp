#include "hosts/web/page_options.h"

#include <string_view>

#include "common/command_line/parse_number.h"

namespace web {

bool ParsePageOptions(int argc, const char* const* argv, PageOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    const std::string_view value = argv[++i];
    if (arg == "--screen") {
      uint64_t ms = 0;
      if (!command_line::ParseNumber(value, ms) || ms > 86400000) {
        error = "screen wants milliseconds, not '" + std::string(value) + "'";
        return false;
      }
      options.screenMs = static_cast<int64_t>(ms);
    } else if (arg == "--key") {
      const size_t colon = value.find(':');
      PageOptions::Key key{};
      if (colon == std::string_view::npos ||
          !command_line::ParseNumber(value.substr(0, colon), key.atMs) ||
          !command_line::ParseNumber(value.substr(colon + 1), key.code, 16)) {
        error = "key wants MS:CODE, e.g. 5000:1c, not '" + std::string(value) + "'";
        return false;
      }
      options.keys.push_back(key);
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  if (!options.keys.empty() && options.screenMs < 0) {
    error = "key goes with screen";
    return false;
  }
  return true;
}

}  // namespace web
