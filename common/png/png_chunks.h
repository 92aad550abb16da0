// PNG's container: the signature, chunks with their CRC-32 and the big-endian fields they
// hold, and the IHDR and PLTE of a palette picture. Chunks are appended to a byte vector, so
// a picture can be kept in memory or written out chunk by chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/palette.h"

namespace png {

using Bytes = std::vector<uint8_t>;

void AppendSignature(Bytes& to);

void PutU32(Bytes& to, uint32_t value);
void PutU16(Bytes& to, uint16_t value);

// One chunk: length, type, data, CRC over type and data.
void AppendChunk(Bytes& to, const char type[4], const uint8_t* data, size_t size);
// A chunk whose data is appended after BeginChunk and closed by EndChunk (its length patched
// in, its CRC after), so that data made in place is never copied.
size_t BeginChunk(Bytes& to, const char type[4]);
void EndChunk(Bytes& to, size_t begun);
// The CRC-32 a chunk of this type and data ends with.
uint32_t ChunkCrc(const char type[4], const uint8_t* data, size_t size);

// IHDR for a palette picture (colour type 3) of `bits` a dot (1, 2, 4 or 8), then PLTE with
// `count` colours.
void AppendPaletteHeader(Bytes& to, int width, int height, int bits, const render::Rgb* colours,
                         int count);

}  // namespace png
