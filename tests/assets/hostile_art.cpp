/*
 * Builds art files in memory, byte by byte, for tests that feed them to the readers. Small helpers
 * each make one piece, a header, cells, text or a SAUCE trailer, and the case table joins them
 * with operator+, so a header's claim and the data behind it can disagree. The ANSI patterns are a
 * second table, which AnsiOfSize repeats to a wanted size; two of the file cases are made from it.
 */
#include "tests/assets/hostile_art.h"

#include "common/artfiles/sauce.h"

namespace art_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Width and height go low byte first, as XBin wants: 1000 is 03E8h and is written E8 03. Nothing
// ties them to the data appended later.
Bytes Header(uint16_t width, uint16_t height, uint8_t flags) {
  return Bytes{'X',
               'B',
               'I',
               'N',
               0x1A,
               static_cast<uint8_t>(width),
               static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(height),
               static_cast<uint8_t>(height >> 8),
               16,
               flags};
}

constexpr uint8_t Compressed = 0x04;

// `cells` cells of one character and attribute, compressed: runs of 64 that repeat both.
Bytes CompressedBlank(size_t cells) {
  Bytes runs;
  for (size_t done = 0; done < cells; done += 64) {
    // The last run takes what is left: 100 cells make runs of 64 and 36. A million cells make
    // 15625 full runs, 46875 bytes.
    const size_t count = cells - done < 64 ? cells - done : 64;
    // The top two bits say that character and attribute both repeat; the low six hold the count
    // less one, so 64 cells give FFh and a count of 0 cannot be written.
    runs.push_back(static_cast<uint8_t>(0xC0 | (count - 1)));
    runs.push_back(' ');
    runs.push_back(0x07);
  }
  return runs;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Counts cells, not bytes: each is a character and an attribute, so Cells(1) is two bytes.
Bytes Cells(size_t count) {
  Bytes cells;
  for (size_t i = 0; i < count; ++i) {
    cells.push_back(static_cast<uint8_t>('A' + i % 26));
    cells.push_back(0x07);
  }
  return cells;
}

Bytes Sauced(const Bytes& data, uint8_t dataType, uint8_t fileType, const std::string& date) {
  artfiles::SauceRecord sauce;
  sauce.title = "Hostile";
  sauce.date = date;
  sauce.dataType = dataType;
  sauce.fileType = fileType;
  // The trailer records the length of the data alone, without itself.
  return data + artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
}

// A PSF2 header of 8x16 glyphs with no Unicode table.
Bytes Psf2Header(uint32_t glyphs) {
  Bytes header = {0x72, 0xB5, 0x4A, 0x86};
  // Seven little-endian words after the four magic bytes make the 32 bytes that the second word
  // states.
  for (const uint32_t word : {0u, 32u, 0u, glyphs, 16u, 16u, 8u})
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(word >> (8 * i)));
  return header;
}

}  // namespace

// Tests look cases up by name, so names must stay unique. A problem is compared with the start of
// the message, so it may stop early.
std::vector<HostileArt> HostileArtFiles() {
  return {
      {"huge_header.xb", Header(65535, 65535, 0),
       "65535 x 65535 cells is more than this reads (1000 columns, 10000 lines, 1000000 cells at "
       "most)"},
      {"huge_compressed_header.xb", Header(65535, 65535, Compressed) + Bytes(13, 0xFF),
       "65535 x 65535 cells is more than this reads"},
      {"thousand_square_cut.xb", Header(1000, 1000, Compressed) + Bytes(13, 0xFF),
       "the cells are cut short: 1000 x 1000 cells need at least 31250 bytes, 13 are there"},
      {"thousand_square.xb", Header(1000, 1000, Compressed) + CompressedBlank(1000000), nullptr},
      {"five_lines.xb", Header(80, 5, 0) + Cells(400), nullptr},
      {"one_column.xb", Header(1, 30, 0) + Cells(30), nullptr},
      {"ten_thousand_and_one_lines.bin",
       Sauced(Cells(2 * 10001), artfiles::SauceDataBinaryText, 1, "20240101"),
       "10001 lines of 2 cells is more than this reads (10000 lines, 1000000 cells at most)"},
      {"one_cell_astray.bin", Cells(1), "1 cell does not make whole rows of 160"},
      // Cursor moves cost nothing until something is drawn where they lead.
      {"ten_thousand_and_one_lines.ans", Text("\x1b[9999;1H\x1b[9999B\x1b[99999Cx"),
       "it draws on line 10001 of 80 columns, more than this reads (10000 lines, 1000000 cells "
       "at most)"},
      {"endless_sequence.ans", Text("ab\x1b[") + Bytes(5000, '9'), nullptr},
      // Each clear empties the canvas and the character drawn on line 9999 makes it that tall
      // again: the work is the one row drawn, not the 9999 rows blank above it.
      {"clear_and_jump.ans", AnsiOfSize(AnsiPatterns()[1], 48000), nullptr},
      {"wide_erases.ans", AnsiOfSize(AnsiPatterns()[2], 60000),
       "it erases and draws more cells than a file of its size may"},
      {"cut_glyphs.psf", Bytes{0x36, 0x04, 0, 16} + Bytes(100, 0x55),
       "the PSF glyphs are cut short: 256 glyphs of 16 rows need 4096 bytes, 100 are there"},
      {"glyphs_claimed.psf", Psf2Header(100000) + Bytes(256 * 16, 0x55),
       "its PSF2 header claims 100000 glyphs; the file holds 256"},
      {"long.f16", Bytes(4097, 0x55),
       "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is 4097"},
      {"short_date.xb", Sauced(Header(2, 1, 0) + Cells(2), artfiles::SauceDataXBin, 0, "1999"),
       nullptr},
  };
}

// HostileArtFiles picks entries 1 and 2 by index, so their places matter.
std::vector<AnsiPattern> AnsiPatterns() {
  return {
      {"ordinary", "\x1b[1;34m#\x1b[0;33m:", 0, nullptr},
      {"clear and jump", "\x1b[9999H \x1b[2J", 0, nullptr},
      {"wide erases", "\x1b[2K", 1000,
       "it erases and draws more cells than a file of its size may"},
      {"erases to the line's end", "\x1b[K", 0,
       "it erases and draws more cells than a file of its size may"},
      {"a clear and a wide row", "\x1b[2Jx\n", 1000,
       "it erases and draws more cells than a file of its size may"},
  };
}

std::vector<uint8_t> AnsiOfSize(const AnsiPattern& pattern, size_t size) {
  Bytes bytes;
  bytes.reserve(size + 128);
  // Only whole patterns go in, so the drawing may end short of the size. An empty pattern would
  // never end the loop.
  while (bytes.size() + pattern.pattern.size() <= size)
    bytes.insert(bytes.end(), pattern.pattern.begin(), pattern.pattern.end());
  if (pattern.width == 0) return bytes;
  artfiles::SauceRecord sauce;
  sauce.dataType = artfiles::SauceDataCharacter;
  sauce.fileType = 1;
  // For character data this field is the width in columns: 60000 bytes of the four-byte wide erase
  // ask for 15000 erases of 1000 cells.
  sauce.tInfo1 = pattern.width;
  return bytes + artfiles::SauceTrailer(sauce, static_cast<uint32_t>(bytes.size()));
}

}  // namespace art_test
