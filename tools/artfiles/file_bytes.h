// Whole files in and out as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace artfiles {

// Throws ArtFileError when the file cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes through a temporary file beside the target and renames it, so that a build never
// sees half a file. Throws ArtFileError when that fails.
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace artfiles
