#include "hosts/trace/known_fonts.h"

namespace trace {

// The program has no character sets of its own yet: whatever the VGA holds is "other".
std::span<const KnownFont> KnownFonts() {
  return {};
}

}  // namespace trace
