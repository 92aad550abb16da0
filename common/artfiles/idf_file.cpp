/*
 * Decodes an iCE Draw file: a 12-byte header, cells partly packed as runs, then a font and a
 * palette at the very end. The SAUCE record is split off first, because the font and palette are
 * found by counting back from the end of what is left. Cells are unpacked up to that point, and
 * the height follows from how many there are. The limits are checked along the way, before memory
 * grows past them.
 */
#include "common/artfiles/idf_file.h"

#include <cstring>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

// Two literals, because in one the digit 1 would be taken as part of the hex escape.
constexpr char Magic[] =
    "\x04"
    "1.4";
constexpr size_t HeaderBytes = 12, FontBytes = 4096, PaletteBytes = 48;
constexpr uint8_t Blank = 0x20, BlankAttribute = 0x07;

}  // namespace

Drawing ParseIdf(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  const std::span<const uint8_t> data = split.data;
  if (data.size() < 4 || std::memcmp(data.data(), Magic, 4) != 0)
    throw files::FileError(file, "not an iCE Draw file: it does not begin with 04h \"1.4\"");
  if (data.size() < HeaderBytes + FontBytes + PaletteBytes)
    throw files::FileError(file, "an iCE Draw file holds its header, font and palette (" +
                                     std::to_string(HeaderBytes + FontBytes + PaletteBytes) +
                                     " bytes); this one has " +
                                     Count(data.size(), "byte", "bytes"));
  // The header keeps the last column's index, not the width: 79 means 80 columns. The width is
  // therefore at least 1 and safe to divide by.
  const uint16_t lastColumn = ReadU16(data, 8);
  if (lastColumn + 1u > MostColumns)
    throw files::FileError(file, "its header gives a width of " + std::to_string(lastColumn + 1) +
                                     " columns, more than this reads (" +
                                     std::to_string(MostColumns) + " at most)");
  const size_t width = lastColumn + 1u;
  // Where the cells stop. The size check above keeps this at 12 or more; a file of exactly 4156
  // bytes gives 12 and holds no cells.
  const size_t end = data.size() - FontBytes - PaletteBytes;
  std::vector<uint8_t> cells;
  const auto put = [&](uint8_t character, uint8_t attribute, size_t count) {
    // Checked before the cells are added, so a chain of runs cannot grow the vector past the
    // limit.
    if (cells.size() / 2 + count > MostCells)
      throw files::FileError(
          file, "it holds more than the " + std::to_string(MostCells) + " cells this reads");
    for (size_t i = 0; i < count; ++i) {
      cells.push_back(character);
      cells.push_back(attribute);
    }
  };
  for (size_t at = HeaderBytes; at < end;) {
    if (at + 1 >= end) throw files::FileError(file, "its last cell is cut short");
    // 01h 00h opens a six-byte run with the count at offset 2 and the cell at 4 and 5: 01 00 05 00
    // 41 07 gives five cells of 'A' in attribute 07h. A count of 0 adds nothing.
    if (data[at] == 0x01 && data[at + 1] == 0x00) {
      if (at + 6 > end)
        throw files::FileError(file, "a run at byte " + std::to_string(at) + " is cut short");
      put(data[at + 4], data[at + 5], data[at + 2]);
      at += 6;
    } else {
      put(data[at], data[at + 1], 1);
      at += 2;
    }
  }
  // Rounds up, so a partial last row counts: 81 cells at 80 columns make 2 rows, and 79 blanks
  // fill the second. The line limit is tested before that filling, which goes through `put` and so
  // obeys the cell limit too.
  const size_t rows = (cells.size() / 2 + width - 1) / width;
  if (rows > MostLines)
    throw files::FileError(file, Count(rows, "line", "lines") + " is more than this reads (" +
                                     std::to_string(MostLines) + " at most)");
  while (cells.size() < rows * width * 2) put(Blank, BlankAttribute, 1);
  Drawing drawing;
  drawing.width = static_cast<uint16_t>(width);
  drawing.height = static_cast<uint16_t>(rows);
  drawing.cells = std::move(cells);
  // Set for every file of this kind, without asking the SAUCE flags.
  drawing.iceColours = true;
  drawing.font.assign(data.begin() + end, data.begin() + end + FontBytes);
  drawing.palette.emplace();
  // Keeps the low six bits of each component, the range that Drawing's palette holds.
  for (size_t i = 0; i < PaletteBytes; ++i)
    (*drawing.palette)[i] = data[end + FontBytes + i] & 0x3F;
  drawing.sauce = split.sauce;
  return drawing;
}

}  // namespace artfiles
