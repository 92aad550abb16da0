// The command line of glowbug-record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace record {

// The longest run a recording takes: every snapshot is kept in memory until it is encoded.
constexpr uint64_t MaxKeyAtMs = 600000;
constexpr int MaxScale = 8;

struct Options {
  enum class Format { Png, Gif };
  std::optional<uint64_t> keyAtMs;
  std::optional<uint64_t> stillAtMs;
  int cellWidth = 9;
  int scale = 1;
  Format format = Format::Png;
  std::string output;
  bool help = false;
  bool version = false;
  bool unknownOption = false;  // the refusal shows the usage
};

extern const char* const Usage;

// False, with a one-line reason in `error`, for anything it cannot take.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace record
