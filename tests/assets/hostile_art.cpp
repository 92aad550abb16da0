/*
 * Builds in memory the table of files that HostileArtFiles returns, each with its name and the
 * complaint expected of a reader. Small helpers make the pieces: a header of any size and flags,
 * plain or compressed cells, text, and a SAUCE trailer placed after the data. Because the pieces
 * are simply joined with +, a header can claim far more cells than follow it. No state is kept, so
 * each call builds the table anew.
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

// Width and height go low byte first, so 1000 (03E8h) becomes E8h 03h. Nothing here compares them
// with the cells that follow.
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
    const size_t count = cells - done < 64 ? cells - done : 64;
    // The top two bits mark a run that repeats character and attribute; the low six hold the count
    // less one, so 64 cells give FFh. A million cells make 15625 full runs, 46875 bytes.
    runs.push_back(static_cast<uint8_t>(0xC0 | (count - 1)));
    runs.push_back(' ');
    runs.push_back(0x07);
  }
  return runs;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Cells(size_t count) {
  Bytes cells;
  for (size_t i = 0; i < count; ++i) {
    cells.push_back(static_cast<uint8_t>('A' + i % 26));
    cells.push_back(0x07);
  }
  return cells;
}

// The trailer is told the size of the data alone, and the date goes in as given, which lets a case
// carry "1999".
Bytes Sauced(const Bytes& data, uint8_t dataType, uint8_t fileType, const std::string& date) {
  artfiles::SauceRecord sauce;
  sauce.title = "Hostile";
  sauce.date = date;
  sauce.dataType = dataType;
  sauce.fileType = fileType;
  return data + artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
}

}  // namespace

// For binary text the SAUCE file type is half the width, so type 1 with 20002 cells makes 10001
// lines of 2, one over the limit.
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
      {"cut_glyphs.psf", Bytes{0x36, 0x04, 0, 16} + Bytes(100, 0x55),
       "the PSF glyphs are cut short: 256 glyphs of 16 rows need 4096 bytes, 100 are there"},
      {"long.f16", Bytes(4097, 0x55),
       "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is 4097"},
      {"short_date.xb", Sauced(Header(2, 1, 0) + Cells(2), artfiles::SauceDataXBin, 0, "1999"),
       nullptr},
  };
}

}  // namespace art_test
