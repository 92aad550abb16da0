// A show as the one-file page: the built page (glowbug.html) with the show's data in its
// glowbug-show element, base64, which the page's script hands to the module at start. The
// built-in show needs none (the module carries it), so its page is the built page itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/show/show.h"

namespace make {

std::string Base64(std::span<const uint8_t> bytes);

// Throws std::invalid_argument when `page` has no empty glowbug-show element, or several.
std::string ShowPage(const std::string& page, const show::Show& show);

}  // namespace make
