/*
 * Appends PNG structures to the end of a byte vector. BeginChunk leaves room for the length and
 * returns the chunk's offset, the caller appends the data, and EndChunk measures what came since,
 * so a chunk must be closed before another begins. AppendChunk and AppendPaletteHeader use that
 * pair; ChunkCrc gives the same checksum for data held elsewhere.
 */
#include "common/png/png_chunks.h"

#include <zlib.h>

namespace png {

void AppendSignature(Bytes& to) {
  static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  to.insert(to.end(), Signature, Signature + sizeof Signature);
}

void PutU32(Bytes& to, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  to.insert(to.end(), bytes, bytes + 4);
}

void PutU16(Bytes& to, uint16_t value) {
  to.push_back(static_cast<uint8_t>(value >> 8));
  to.push_back(static_cast<uint8_t>(value));
}

uint32_t ChunkCrc(const char type[4], const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(type), 4);
  // zlib answers a null buffer with the starting value, so without this test an empty chunk would
  // lose the CRC of its type.
  if (size > 0) crc = crc32_z(crc, data, size);
  return static_cast<uint32_t>(crc);
}

size_t BeginChunk(Bytes& to, const char type[4]) {
  // An offset stays good when the vector grows and moves; a pointer would not.
  const size_t begun = to.size();
  PutU32(to, 0);
  to.insert(to.end(), type, type + 4);
  return begun;
}

void EndChunk(Bytes& to, size_t begun) {
  // The 8 bytes are length and type: a chunk begun at 93 with the vector now at 111 holds 10.
  const size_t size = to.size() - begun - 8;
  for (int i = 0; i < 4; ++i) to[begun + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  const uint8_t* typeAndData = to.data() + begun + 4;
  // The CRC is computed before PutU32 grows the vector, which may move the bytes typeAndData
  // points to.
  PutU32(to, static_cast<uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), typeAndData, size + 4)));
}

void AppendChunk(Bytes& to, const char type[4], const uint8_t* data, size_t size) {
  const size_t begun = BeginChunk(to, type);
  if (size > 0) to.insert(to.end(), data, data + size);
  EndChunk(to, begun);
}

void AppendPaletteHeader(Bytes& to, int width, int height, int bits, const render::Rgb* colours,
                         int count) {
  const size_t ihdr = BeginChunk(to, "IHDR");
  PutU32(to, static_cast<uint32_t>(width));
  PutU32(to, static_cast<uint32_t>(height));
  to.push_back(static_cast<uint8_t>(bits));
  to.push_back(3);  // colour type: palette
  to.push_back(0);  // deflate
  to.push_back(0);  // adaptive filtering (every line here says filter type 0)
  to.push_back(0);  // not interlaced
  EndChunk(to, ihdr);
  const size_t plte = BeginChunk(to, "PLTE");
  for (int i = 0; i < count; ++i) {
    to.push_back(colours[i].r);
    to.push_back(colours[i].g);
    to.push_back(colours[i].b);
  }
  EndChunk(to, plte);
}

}  // namespace png
