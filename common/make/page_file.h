// A show as the one-file page: the built page (glowbug.html) with the show's data in its
// glowbug-show element, base64, which the page's script hands to the module at start. The
// built-in show needs none (the module carries it), so its page is the built page itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/show/show.h"

namespace make {

// The built page's text, read within a bound far above its size; files::FileError when
// it cannot be read.
std::string ReadBuiltPage(const std::filesystem::path& path);

std::string Base64(std::span<const uint8_t> bytes);

// What a person says of their page, for the tab, search engines and the cards chats and
// social sites draw for a link: the <title>, <meta name=description>, and the Open Graph and
// Twitter card tags of both, the card's picture (og:image) an absolute http(s) address. Empty
// words leave the built page's own.
struct PageWords {
  std::string title, description, cardImage;
};

// The reason `address` cannot be a card's picture ("" when it can): the sites that draw cards
// fetch only absolute http:// or https:// addresses.
std::string CardImageProblem(std::string_view address);

// Text as HTML's attribute values and element text take it: & < > " ' as references.
std::string EscapeHtml(std::string_view text);

// Throws std::invalid_argument when `page` has no empty glowbug-show element, or several, or
// words are given and it has no <title>Glowbug</title>.
std::string ShowPage(const std::string& page, const show::Show& show, const PageWords& words = {});

}  // namespace make
