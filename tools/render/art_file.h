// Art files as the VGA would show them, read through artfiles::ReadDrawing: an XBIN with its
// own font, palette and blink mode; a BIN or an ANSI drawing with the ordinary character set
// and the default palette; iCE colours (SAUCE's flag, XBIN's non-blink) as bright
// backgrounds.
#pragma once

#include <string>

#include "common/artfiles/art_input.h"
#include "tools/render/picture.h"

namespace render_tool {

struct FileDrawing {
  int cells = 0;          // 8 or 9; 0: what the file's SAUCE record asks for, else 9
  bool blinkOff = false;  // blinking cells in their off phase
  uint16_t columns = 0;   // a .bin's or .ans's width where SAUCE gives none (--columns)
};

// Draws a drawing (.xb, .bin, .ans, .adf, .idf, .pcb, .tnd, or standard input holding one);
// throws files::FileError naming the file when it cannot. `note` tells what the picture
// takes from elsewhere (a font the file lacks, a width no SAUCE record gave) and what its
// reading says (a SAUCE FileSize that no longer holds), "; " between them.
Picture DrawArtFile(const artfiles::ArtInput& input, const FileDrawing& how, std::string& note);

}  // namespace render_tool
