// Art files as the VGA would show them: XBIN with its own font, palette and blink mode, BIN
// with the ordinary character set and the default palette, read by the formats library.
#pragma once

#include <string>

#include "common/artfiles/bin_file.h"
#include "common/artfiles/xbin.h"
#include "tools/render/picture.h"

namespace render_tool {

struct FileDrawing {
  int cells = 0;          // 8 or 9; 0: what the file's SAUCE record asks for, else 9
  bool blinkOff = false;  // blinking cells in their off phase
};

// Draws an .xb or .bin file; throws artfiles::ArtFileError naming the file when it cannot.
// `note` tells what the picture takes from elsewhere (a font or palette the file lacks).
Picture DrawXBinFile(const std::string& path, const FileDrawing& how, std::string& note);
Picture DrawBinFile(const std::string& path, const FileDrawing& how, std::string& note);

// The same for a drawing already read, `name` the file it came from in messages.
Picture DrawXBin(const artfiles::XBinImage& image, const std::string& name, const FileDrawing& how,
                 std::string& note);
Picture DrawBin(const artfiles::BinImage& image, const std::string& name, const FileDrawing& how,
                std::string& note);

}  // namespace render_tool
