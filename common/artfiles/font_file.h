// Raw ".f16" character sets: 256 glyphs of 16 rows, one byte a row from the top, the high
// bit the leftmost pixel, code 0 first, nothing else.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace artfiles {

constexpr size_t F16Bytes = 4096;
using F16Font = std::array<uint8_t, F16Bytes>;

// A character set with what is known of its glyphs. Taken by position (a .f16, an .xb's font,
// a PSF without a Unicode table), code n is glyph n and every code counts as held; read
// through a PSF's Unicode table, `held` has the codes whose character the font has a glyph
// for, and the others are blank.
struct CharacterSet {
  F16Font glyphs{};
  bool byUnicodeTable = false;
  std::bitset<256> held;
  uint32_t fileGlyphs = 256;  // the glyphs in the file
};

// Throws files::FileError, naming `file`, when the size is not exactly 4096 bytes.
F16Font ParseF16(std::span<const uint8_t> bytes, const std::string& file);
F16Font ReadF16(const std::filesystem::path& path);

}  // namespace artfiles
