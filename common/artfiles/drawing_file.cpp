#include "common/artfiles/drawing_file.h"

#include <string>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_file_error.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/xbin.h"

namespace artfiles {
namespace {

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
  drawing.palette = image.palette;
  drawing.colourCount = image.colourCount;
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

}  // namespace

Drawing ParseDrawing(const ArtInput& input) {
  switch (input.kind) {
    case ArtKind::XBin:
      return FromXBin(ParseXBin(input.bytes, input.file), input.file);
    case ArtKind::Bin:
      return FromBin(ParseBin(input.bytes, input.file));
    case ArtKind::Ansi:
      return FromAnsi(ParseAnsi(input.bytes, input.file));
    case ArtKind::F16:
    case ArtKind::Psf:
    case ArtKind::PsfGz:
      throw ArtFileError(input.file, "a character set, not a drawing (.xb, .bin or .ans)");
    case ArtKind::Unknown:
      break;
  }
  const std::string extension = std::filesystem::path(input.file).extension().string();
  throw ArtFileError(
      input.file, "a drawing is read from .xb, .bin or .ans; this name ends in " +
                      (extension.empty() ? std::string("no extension") : "\"" + extension + "\""));
}

Drawing ReadDrawing(const std::filesystem::path& path) {
  return ParseDrawing(ReadArtInput(path));
}

}  // namespace artfiles
