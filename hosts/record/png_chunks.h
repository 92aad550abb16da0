// PNG's container on zlib: the signature, chunks with their CRC-32, and the 4-bit palette
// picture data that IDAT and fdAT carry (deflated scan lines, each after its filter byte).
#pragma once

#include <cstdint>
#include <vector>

#include "common/files/output_file.h"
#include "hosts/record/indexed_image.h"
#include "render/palette.h"

namespace record::png {

void WriteSignature(files::OutputFile& out);
// One chunk: length, type, data, CRC over type and data.
void WriteChunk(files::OutputFile& out, const char type[4], const uint8_t* data, size_t size);
// The CRC-32 a chunk of this type and data ends with.
uint32_t ChunkCrc(const char type[4], const uint8_t* data, size_t size);

void PutU32(std::vector<uint8_t>& to, uint32_t value);
void PutU16(std::vector<uint8_t>& to, uint16_t value);

// IHDR for a 16-colour palette picture (bit depth 4, colour type 3), then PLTE.
void WriteHeader(files::OutputFile& out, int width, int height, const render::Palette& palette);

// The deflated scan lines of `rect` of `image`, two dots a byte, filter type 0 (palette
// pictures gain nothing from the prediction filters).
std::vector<uint8_t> CompressedRect(const Image& image, const Rect& rect);

}  // namespace record::png
