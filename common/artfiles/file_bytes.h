// Whole files in and out as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace artfiles {

// A regular file of at most `most` bytes. Throws ArtFileError naming the file when it cannot
// be read, is a folder, a FIFO or a device (which could block or never end), or is larger;
// `kind` names what the file should be in that message ("an XBIN", "a .f16 character set").
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t most,
                                   const char* kind);

// Writes whole or not at all (files::OutputFile). Throws ArtFileError when that fails.
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes what `encode` makes; an encoder's std::invalid_argument (parts that do not fit
// together) becomes an ArtFileError naming the file.
void WriteEncoded(const std::filesystem::path& path,
                  const std::function<std::vector<uint8_t>()>& encode);

}  // namespace artfiles
