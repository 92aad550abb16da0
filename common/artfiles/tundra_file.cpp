/*
 * Turns the bytes of a TundraDraw file into character and attribute pairs on 80 columns.
 * ParseTundra has SplitSauce part the drawing from its SAUCE record, checks the header, then walks
 * the rest one command or character at a time. A cursor and two current colours carry over from
 * step to step, and the local draw writes under them, growing the cells as lower rows are reached.
 */
#include "common/artfiles/tundra_file.h"

#include <cstring>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_limits.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

constexpr char Magic[] = "\x18TUNDRA24";
// Leaves out the terminating zero: 9 bytes, 18h and the eight of the text.
constexpr size_t MagicBytes = sizeof Magic - 1;
constexpr int Columns = 80;
constexpr uint8_t Position = 0x01, Foreground = 0x02, Background = 0x04, Both = 0x06;
constexpr uint8_t Blank = 0x20, DefaultAttribute = 0x07;

uint32_t BigEndian32(std::span<const uint8_t> in, size_t at) {
  // Widened before the shift, since a byte of 80h or more would reach an int's sign bit; 00 00 01
  // 02 gives 258.
  return static_cast<uint32_t>(in[at]) << 24 | static_cast<uint32_t>(in[at + 1]) << 16 |
         static_cast<uint32_t>(in[at + 2]) << 8 | in[at + 3];
}

uint8_t Nearest(std::span<const uint8_t> in, size_t at) {
  // The byte at `at` is the colour's unused one, so red is one further on.
  return NearestVgaColour(in[at + 1], in[at + 2], in[at + 3]);
}

}  // namespace

Drawing ParseTundra(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  const std::span<const uint8_t> in = split.data;
  if (in.size() < MagicBytes || std::memcmp(in.data(), Magic, MagicBytes) != 0)
    throw files::FileError(file, "not a TundraDraw file: it does not begin with 18h \"TUNDRA24\"");
  std::vector<uint8_t> cells;
  size_t rows = 0, row = 0, column = 0;
  uint8_t foreground = DefaultAttribute, background = 0;
  const auto draw = [&](uint8_t character) {
    // Wrapping waits for the next character: after 80 of them the column is 80 but there is still
    // one row, so a full last line adds no empty one.
    if (column >= Columns) column = 0, ++row;
    if (row >= MostLines)
      throw files::FileError(file, "it draws on line " + std::to_string(row + 1) +
                                       ", more than this reads (" + std::to_string(MostLines) +
                                       " at most)");
    // Rows exist only once drawn on: going from row 0 to draw on row 5 adds rows 1 to 5 as blanks
    // and keeps what is there.
    if (row >= rows) {
      const size_t filled = cells.size();
      rows = row + 1;
      cells.resize(rows * Columns * 2);
      for (size_t i = filled; i < cells.size(); i += 2) {
        cells[i] = Blank;
        cells[i + 1] = DefaultAttribute;
      }
    }
    cells[(row * Columns + column) * 2] = character;
    // Background 1 and foreground 14 make 1Eh.
    cells[(row * Columns + column) * 2 + 1] = static_cast<uint8_t>(background << 4 | foreground);
    ++column;
  };
  const auto need = [&](size_t at, size_t count) {
    // The count includes the command byte itself.
    if (at + count > in.size())
      throw files::FileError(file, "a command at byte " + std::to_string(at) + " is cut short");
  };
  for (size_t at = MagicBytes; at < in.size();) {
    const uint8_t byte = in[at];
    if (byte == Position) {
      need(at, 9);
      const uint32_t toRow = BigEndian32(in, at + 1), toColumn = BigEndian32(in, at + 5);
      if (toColumn >= Columns)
        throw files::FileError(file, "a command at byte " + std::to_string(at) +
                                         " moves to column " + std::to_string(toColumn + 1) +
                                         " of 80");
      if (toRow >= MostLines)
        throw files::FileError(file, "a command at byte " + std::to_string(at) + " moves to line " +
                                         std::to_string(toRow + 1) + ", more than this reads (" +
                                         std::to_string(MostLines) + " at most)");
      row = toRow;
      column = toColumn;
      at += 9;
    } else if (byte == Foreground || byte == Background) {
      need(at, 6);
      (byte == Foreground ? foreground : background) = Nearest(in, at + 2);
      draw(in[at + 1]);
      at += 6;
    } else if (byte == Both) {
      need(at, 10);
      foreground = Nearest(in, at + 2);
      background = Nearest(in, at + 6);
      draw(in[at + 1]);
      at += 10;
    } else {
      draw(byte);
      ++at;
    }
  }
  Drawing drawing;
  drawing.width = Columns;
  drawing.height = static_cast<uint16_t>(rows);
  drawing.cells = std::move(cells);
  // Backgrounds 8 to 15 set attribute bit 7, which has to mean brightness here, not blinking.
  drawing.iceColours = true;
  drawing.sauce = split.sauce;
  return drawing;
}

}  // namespace artfiles
