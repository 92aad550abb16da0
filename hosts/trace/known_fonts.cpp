/*
 * Pairs the font tables with names in static storage, keeping returned spans valid.
 */
#include "hosts/trace/known_fonts.h"

#include "assets/assets.h"

namespace trace {

std::span<const KnownFont> KnownFonts() {
  static const KnownFont fonts[] = {
      {"title", TitleFont},
      {"text", TextFont},
  };
  return fonts;
}

}  // namespace trace
