/*
 * Turns a grid of character and attribute byte pairs, or a bare font, into art and font files for
 * the kit's tests. The ANSI and PSF2 writers build their bytes here and pass them to WriteBytes,
 * while the BIN and XBin writers fill an image and leave the encoding to artfiles.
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

// Starts with a reset, so bold or blink from the cell before cannot linger. Attribute 0x1E gives
// 0;1;33;44: bright, foreground 6 mapped to 3, background 1 mapped to 4.
std::string Sgr(uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & 0x08) sgr += ";1";
  if (attribute & 0x80) sgr += ";5";
  sgr += ";3" + std::to_string(AnsiColour[attribute & 7]);
  sgr += ";4" + std::to_string(AnsiColour[attribute >> 4 & 7]);
  return sgr + "m";
}

}  // namespace

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteAns(const std::string& path, const Cells& cells) {
  std::string text;
  // No byte equals -1, so the first cell always writes its colours; later ones do only on a
  // change.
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
  // Rows are written without line breaks, so a width other than 80 has to be stated in the SAUCE
  // record.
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
  // Seven little-endian words after the four magic bytes make the 32-byte header named in the
  // second word; 256 is stored as 00 01 00 00.
  for (const uint32_t word : {0u, 32u, 0u, 256u, 16u, 16u, 8u})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  bytes.insert(bytes.end(), font4096, font4096 + 4096);
  WriteBytes(path, bytes);
}

}  // namespace kit_test
