/*
 * Looks the option's text up in a small table of exact, case-sensitive names paired with enum
 * values.
 */
#include "hosts/terminal/graphics_option.h"

namespace terminal {

bool ParseGraphics(std::string_view value, Graphics& graphics) {
  struct Name {
    std::string_view name;
    Graphics value;
  };
  static constexpr Name Names[] = {
      {"auto", Graphics::Auto},
      {"console", Graphics::Console},
      {"text", Graphics::Text},
  };
  for (const Name& n : Names)
    if (n.name == value) {
      graphics = n.value;
      return true;
    }
  // Without a match `graphics` keeps the caller's value.
  return false;
}

}  // namespace terminal
