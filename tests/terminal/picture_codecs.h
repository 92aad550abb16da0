// Readers for what the picture outputs send, written from the formats' descriptions and
// independent of the encoders: sixel images into palette indices, base64, PNG through libpng,
// and the kitty graphics commands in a byte stream.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/palette.h"

namespace terminal_fixtures {

struct SixelImage {
  int width = 0, height = 0;  // from the raster attributes
  int aspectNumerator = 0, aspectDenominator = 0;
  int backgroundMode = 0;                // P2
  std::vector<int> dots;                 // register per dot, -1 where none was set
  std::map<int, render::Rgb> registers;  // as percentages turned into 8 bits by rounding
  std::map<int, std::array<int, 3>> percentages;
};

// The first DCS ... q ... ST in `bytes` from `from`; false if there is none or it is broken.
bool DecodeSixel(const std::string& bytes, SixelImage& image, size_t from = 0);

std::vector<uint8_t> DecodeBase64(const std::string& text);

// A PNG's dots as 8-bit RGB.
bool DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<render::Rgb>& dots);

struct KittyCommand {
  std::map<std::string, std::string> keys;  // of the first chunk
  std::vector<uint8_t> payload;             // all chunks joined, base64 decoded
  int chunks = 0;
  bool chunksWellFormed = true;  // m=1 on all but the last, each within 4096
};

// Every graphics command (APC G) in `bytes`, chunked ones joined.
std::vector<KittyCommand> KittyCommands(const std::string& bytes);

}  // namespace terminal_fixtures
