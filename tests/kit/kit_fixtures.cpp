/*
 * Turns cells, glyphs and letters held in memory into the bytes of art and font files. The .ans,
 * PSF2 and TheDraw layouts are assembled here byte by byte, while .bin and .xb go through the
 * artfiles writers. TdfFile hands its bytes back, so a test can cut or alter them before
 * WriteBytes puts them on disk.
 */
#include "tests/kit/kit_fixtures.h"

#include <fstream>

#include "common/artfiles/bin_file.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/xbin.h"

namespace kit_test {

namespace {

// The VGA's colour order (blue bit 0, red bit 2) to ANSI's (red 1, blue 4).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Starts from a reset, so bold or blink from the previous cell can't linger. Attribute 0x1E gives
// "0;1;33;44": bit 3 is bold, colour 6 maps to 3 and background 1 to 4.
std::string Sgr(uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & 0x08) sgr += ";1";
  if (attribute & 0x80) sgr += ";5";
  sgr += ";3" + std::to_string(AnsiColour[attribute & 7]);
  sgr += ";4" + std::to_string(AnsiColour[attribute >> 4 & 7]);
  return sgr + "m";
}

}  // namespace

std::vector<uint8_t> TdfFile(const std::string& name, int type, int spacing,
                             const std::vector<TdfLetter>& letters) {
  const std::string head = "\x13TheDraw FONTS file\x1A";
  std::vector<uint8_t> file(head.begin(), head.end());
  std::vector<uint8_t> block;
  // 0xFFFF stays in the entry of each character that has no letter.
  std::vector<uint16_t> table(94, 0xFFFF);
  for (const TdfLetter& letter : letters) {
    // The offset counts from the start of the block and is taken before the letter's own bytes go
    // in. '!' is entry 0, 'H' entry 39 and '~' entry 93, so characters must lie in that range.
    table[static_cast<size_t>(letter.character - 0x21)] = static_cast<uint16_t>(block.size());
    block.push_back(static_cast<uint8_t>(letter.width));
    block.push_back(static_cast<uint8_t>(letter.rows.size()));
    for (size_t row = 0; row < letter.rows.size(); ++row) {
      // 0x0D stands between rows only; the zero after the last row ends the letter.
      if (row > 0) block.push_back(0x0D);
      for (size_t column = 0; column < letter.rows[row].size(); ++column) {
        block.push_back(static_cast<uint8_t>(letter.rows[row][column]));
        // Attributes must match the rows in shape, as both share one index; row separators carry
        // none.
        if (type == 2) block.push_back(letter.attributes[row][column]);
      }
    }
    block.push_back(0x00);
  }
  file.insert(file.end(), {0x55, 0xAA, 0x00, 0xFF, static_cast<uint8_t>(name.size())});
  std::string padded = name;
  // NUL padding keeps the fields after the name at fixed places.
  padded.resize(12, '\0');
  file.insert(file.end(), padded.begin(), padded.end());
  file.insert(file.end(),
              {0, 0, 0, 0, static_cast<uint8_t>(type), static_cast<uint8_t>(spacing),
               static_cast<uint8_t>(block.size()), static_cast<uint8_t>(block.size() >> 8)});
  for (const uint16_t offset : table) {
    file.push_back(static_cast<uint8_t>(offset));
    file.push_back(static_cast<uint8_t>(offset >> 8));
  }
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteAns(const std::string& path, const Cells& cells) {
  std::string text;
  // No byte equals -1, so the first cell always writes its colours.
  int last = -1;
  for (size_t i = 0; i < cells.bytes.size(); i += 2) {
    if (cells.bytes[i + 1] != last) {
      last = cells.bytes[i + 1];
      text += Sgr(cells.bytes[i + 1]);
    }
    text += static_cast<char>(cells.bytes[i]);
  }
  text += "\x1b[0m";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (cells.width != 80) {
    artfiles::SauceRecord sauce;
    sauce.dataType = 1;  // character
    sauce.fileType = 1;  // ANSi
    sauce.tInfo1 = static_cast<uint16_t>(cells.width);
    sauce.tInfo2 = static_cast<uint16_t>(cells.height);
    const std::vector<uint8_t> trailer =
        artfiles::SauceTrailer(sauce, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  }
  WriteBytes(path, bytes);
}

void WriteBin(const std::string& path, const Cells& cells) {
  artfiles::BinImage image;
  image.width = static_cast<uint16_t>(cells.width);
  image.height = static_cast<uint16_t>(cells.height);
  image.cells = cells.bytes;
  image.sauce = artfiles::SauceRecord{};
  artfiles::WriteBin(path, image);
}

void WriteXb(const std::string& path, const Cells& cells, const std::vector<uint8_t>& font) {
  artfiles::XBinImage image;
  image.width = static_cast<uint16_t>(cells.width);
  image.height = static_cast<uint16_t>(cells.height);
  image.cells = cells.bytes;
  image.font = font;
  artfiles::WriteXBin(path, image);
}

void WritePsf2(const std::string& path, const uint8_t* font4096) {
  std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
  // Seven little-endian words after the four magic bytes make the 32-byte header that the second
  // word states; 256 glyphs of 16 bytes give the 4096 that follow.
  for (const uint32_t word : {0u, 32u, 0u, 256u, 16u, 16u, 8u})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  bytes.insert(bytes.end(), font4096, font4096 + 4096);
  WriteBytes(path, bytes);
}

}  // namespace kit_test
