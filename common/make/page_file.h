// A show as the one-file page: the built page (glowbug.html) with the show's data in its
// glowbug-show element, base64, which the page's script hands to the module at start. The
// built-in show needs none (the module carries it), so its page is the built page itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/show/show.h"

namespace make {

// The built page's text, read within a bound far above its size; artfiles::ArtFileError when
// it cannot be read.
std::string ReadBuiltPage(const std::filesystem::path& path);

std::string Base64(std::span<const uint8_t> bytes);

// Throws std::invalid_argument when `page` has no empty glowbug-show element, or several.
std::string ShowPage(const std::string& page, const show::Show& show);

}  // namespace make
