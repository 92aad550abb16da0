// --graphics=VALUE: what draws the show. "auto" looks at the terminal (a Linux VT in text
// mode takes the program's own font), "console" insists on the Linux console, "text" draws
// with the terminal's own characters wherever it runs.
#pragma once

#include <string_view>

namespace terminal {

enum class Graphics { Auto, Console, Text };

// False for a value it does not know.
bool ParseGraphics(std::string_view value, Graphics& graphics);

}  // namespace terminal
