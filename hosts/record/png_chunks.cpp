/*
 * Builds PNG chunks in memory and sends them to the output file. WriteChunk frames data between a
 * length and a checksum, and WriteHeader uses it for the two chunks that describe the picture.
 * CompressedRect returns bare compressed data, which its caller has to put into a chunk.
 */
#include "hosts/record/png_chunks.h"

#include <zlib.h>

#include <stdexcept>

namespace record::png {

void WriteSignature(files::OutputFile& out) {
  static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.Write(Signature, sizeof Signature);
}

uint32_t ChunkCrc(const char type[4], const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(type), 4);
  // Empty data is skipped because zlib answers a null buffer with the initial value, which would
  // lose the type already summed.
  if (size > 0) crc = crc32_z(crc, data, size);
  return static_cast<uint32_t>(crc);
}

// Most significant byte first, as PNG stores its numbers: 720 becomes 00 00 02 D0.
void PutU32(std::vector<uint8_t>& to, uint32_t value) {
  to.push_back(static_cast<uint8_t>(value >> 24));
  to.push_back(static_cast<uint8_t>(value >> 16));
  to.push_back(static_cast<uint8_t>(value >> 8));
  to.push_back(static_cast<uint8_t>(value));
}

void PutU16(std::vector<uint8_t>& to, uint16_t value) {
  to.push_back(static_cast<uint8_t>(value >> 8));
  to.push_back(static_cast<uint8_t>(value));
}

void WriteChunk(files::OutputFile& out, const char type[4], const uint8_t* data, size_t size) {
  std::vector<uint8_t> head;
  // The length counts the data alone, not the type or the checksum.
  PutU32(head, static_cast<uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  out.Write(head.data(), head.size());
  out.Write(data, size);
  std::vector<uint8_t> tail;
  PutU32(tail, ChunkCrc(type, data, size));
  out.Write(tail.data(), tail.size());
}

void WriteHeader(files::OutputFile& out, int width, int height, const render::Palette& palette) {
  std::vector<uint8_t> ihdr;
  PutU32(ihdr, static_cast<uint32_t>(width));
  PutU32(ihdr, static_cast<uint32_t>(height));
  ihdr.push_back(4);  // bit depth: 16 colours
  ihdr.push_back(3);  // colour type: palette
  ihdr.push_back(0);  // deflate
  ihdr.push_back(0);  // adaptive filtering
  ihdr.push_back(0);  // not interlaced
  WriteChunk(out, "IHDR", ihdr.data(), ihdr.size());
  std::vector<uint8_t> plte;
  for (const render::Rgb& c : palette) {
    plte.push_back(c.r);
    plte.push_back(c.g);
    plte.push_back(c.b);
  }
  WriteChunk(out, "PLTE", plte.data(), plte.size());
}

std::vector<uint8_t> CompressedRect(const Image& image, const Rect& rect) {
  // One filter byte, then the dots in pairs, rounded up: a width of 5 takes 1 + 3 = 4 bytes.
  const size_t lineBytes = 1 + (static_cast<size_t>(rect.width) + 1) / 2;
  std::vector<uint8_t> raw(lineBytes * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    uint8_t* line = &raw[lineBytes * y];
    line[0] = 0;
    const uint8_t* dots = image.Row(rect.y + y) + rect.x;
    for (int x = 0; x < rect.width; ++x) {
      const uint8_t v = dots[x] & 0x0F;
      // The left dot of a pair goes into the high half, so dots 3 and 10 make 0x3A. OR works
      // because `raw` starts zeroed; an odd width leaves the last low half 0.
      line[1 + x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(v << 4) : v;
    }
  }
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib: deflateInit2 failed");
  // Room for the worst case, so that a single deflate call with Z_FINISH can complete.
  std::vector<uint8_t> packed(deflateBound(&z, raw.size()));
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  // Frees zlib's state before the result is checked, so the throw below does not leak it.
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  return packed;
}

}  // namespace record::png
