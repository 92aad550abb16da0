// Raw ".f16" character sets: 256 glyphs of 16 rows, one byte a row from the top, the high
// bit the leftmost pixel, code 0 first, nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace artfiles {

constexpr size_t F16Bytes = 4096;
using F16Font = std::array<uint8_t, F16Bytes>;

// Throws ArtFileError, naming `file`, when the size is not exactly 4096 bytes.
F16Font ParseF16(std::span<const uint8_t> bytes, const std::string& file);
F16Font ReadF16(const std::filesystem::path& path);

}  // namespace artfiles
