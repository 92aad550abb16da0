/*
 * Reads a drawing with the reader its extension picks and moves the result into the common
 * Drawing. The formats differ in where the bright background flag comes from: the XBIN image's
 * nonBlink, the BIN's SAUCE flags, or what the ANSI reader found. Only an XBIN can fill the font
 * and the palette; the other two leave them empty.
 */
#include "common/artfiles/drawing_file.h"

#include <algorithm>
#include <string>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_file_error.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/xbin.h"

namespace artfiles {
namespace {

std::string LowerExtension(const std::filesystem::path& path) {
  // The extension runs from the last dot, so ART.XB gives .xb. A name that is nothing but .xb has
  // no extension by std::filesystem's rule, and ReadDrawing refuses it.
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return extension;
}

// Without a record the answer is false, and attribute bit 7 stays blink.
bool SauceAsksIce(const std::optional<SauceRecord>& sauce) {
  return sauce && (sauce->flags & SauceFlagIceColours) != 0;
}

Drawing FromXBin(XBinImage image, const std::string& file) {
  Drawing drawing;
  if (!image.font.empty()) {
    // Mode 3's character generator draws one set of 256 glyphs of 16 scan lines.
    if (image.fontHeight != 16)
      throw ArtFileError(file, "its font is " + Count(image.fontHeight, "line", "lines") +
                                   " high; mode 3 draws glyphs of 16 lines");
    // The height must be tested first: 512 glyphs of 8 lines are also 4096 bytes. Once it is known
    // to be 16, the size alone tells 256 glyphs (4096) from 512 (8192).
    if (image.font.size() != 4096)
      throw ArtFileError(file, "it carries 512 characters; mode 3 draws one set of 256");
    drawing.font = std::move(image.font);
  }
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  drawing.iceColours = image.nonBlink;
  drawing.palette = image.palette;
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

Drawing FromBin(BinImage image) {
  Drawing drawing;
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  // Read before the record is moved out of the image on the next line.
  drawing.iceColours = SauceAsksIce(image.sauce);
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

Drawing FromAnsi(AnsiImage image) {
  Drawing drawing;
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  drawing.iceColours = image.iceColours;
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

}  // namespace

Drawing ReadDrawing(const std::filesystem::path& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".xb") return FromXBin(ReadXBin(path), path.string());
  if (extension == ".bin") return FromBin(ReadBin(path));
  if (extension == ".ans") return FromAnsi(ReadAnsi(path));
  throw ArtFileError(path.string(), "a drawing is read from .xb, .bin or .ans; this name ends in " +
                                        (extension.empty() ? std::string("no extension")
                                                           : "\"" + extension + "\""));
}

}  // namespace artfiles
