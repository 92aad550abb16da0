/*
 * Turns the bytes of an Artworx drawing into a Drawing: the SAUCE record is split off, the
 * remaining size is checked, and then cells, font and palette are copied from fixed offsets.
 */
#include "common/artfiles/adf_file.h"

#include "common/artfiles/art_limits.h"
#include "common/artfiles/plural.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

// Each block starts where the last one ends, which puts the font at byte 193 and the cells at
// 4289.
constexpr size_t PaletteAt = 1, PaletteBytes = 192, FontAt = PaletteAt + PaletteBytes,
                 FontBytes = 4096, CellsAt = FontAt + FontBytes;
constexpr int Columns = 80;
// The EGA palette register of each of the 16 attributes' colours: brown is entry 20, the
// bright eight 56-63.
constexpr uint8_t PaletteEntry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Drawing ParseAdf(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  const std::span<const uint8_t> data = split.data;
  // Must precede the subspan below, which is undefined for an offset past the end; exactly 4289
  // bytes pass and give a drawing of no rows.
  if (data.size() < CellsAt)
    throw files::FileError(file, "an Artworx file begins with its version, palette and font (" +
                                     std::to_string(CellsAt) + " bytes); this one has " +
                                     Count(data.size(), "byte", "bytes"));
  const std::span<const uint8_t> cells = data.subspan(CellsAt);
  // A row is 160 bytes, two per cell, so 320 bytes make 2 rows.
  if (cells.size() % (Columns * 2) != 0)
    throw files::FileError(file, Count(cells.size(), "byte", "bytes") +
                                     " of cells do not make whole rows of 80 cells");
  const size_t lines = cells.size() / (Columns * 2);
  if (lines > MostLines)
    throw files::FileError(file, Count(lines, "line", "lines") + " is more than this reads (" +
                                     std::to_string(MostLines) + " at most)");
  Drawing drawing;
  drawing.width = Columns;
  drawing.height = static_cast<uint16_t>(lines);
  drawing.cells.assign(cells.begin(), cells.end());
  // Set whatever the SAUCE flags say.
  drawing.iceColours = true;
  drawing.font.assign(data.begin() + FontAt, data.begin() + FontAt + FontBytes);
  drawing.palette.emplace();
  // Packs 16 of the file's 64 entries together: colour 6 comes from entry 20, bytes 61-63, and
  // lands at 18-20.
  for (int colour = 0; colour < 16; ++colour)
    for (int part = 0; part < 3; ++part)
      (*drawing.palette)[colour * 3 + part] =
          data[PaletteAt + PaletteEntry[colour] * 3 + part] & 0x3F;
  drawing.sauce = split.sauce;
  return drawing;
}

}  // namespace artfiles
