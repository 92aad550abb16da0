// The bytes inside a gzip file (Debian ships its console fonts as .psf.gz), through zlib.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace artfiles {

// Throws files::FileError, naming `file`, for a stream zlib refuses, one cut short, or one that
// unpacks to more than `most` bytes (checked as it unpacks, so a small bomb stays small).
std::vector<uint8_t> Gunzip(std::span<const uint8_t> bytes, size_t most, const std::string& file);

}  // namespace artfiles
