#include "hosts/terminal/output/picture/kitty_output.h"

#include <zlib.h>

#include <cstring>

namespace terminal {

namespace {

void PutU32(std::vector<uint8_t>& to, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  to.insert(to.end(), bytes, bytes + 4);
}

void Chunk(std::vector<uint8_t>& png, const char type[4], const uint8_t* data, size_t size) {
  PutU32(png, static_cast<uint32_t>(size));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  if (size > 0) png.insert(png.end(), data, data + size);
  PutU32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(size + 4))));
}

// Level 4: within 5 % of level 9's size on the band at a quarter of its time. A strip is under
// 20 KB: memory level 6 (a 16 K-entry hash) finds as much as the default's 32 K.
struct Deflater {
  z_stream stream{};
  Deflater() { deflateInit2(&stream, 4, Z_DEFLATED, 15, 6, Z_DEFAULT_STRATEGY); }
  ~Deflater() { deflateEnd(&stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

}  // namespace

std::vector<uint8_t> PalettePng(const uint8_t* indices, int width, int height, int stride,
                                const render::Palette& palette) {
  // The colours the picture uses, numbered in their order; fewer colours, fewer bits a dot.
  bool seen[16];
  ColoursUsed(indices, width, height, stride, seen);
  uint8_t slot[16] = {};
  uint8_t order[16];
  int used = 0;
  for (int c = 0; c < 16; ++c) {
    if (!seen[c]) continue;
    slot[c] = static_cast<uint8_t>(used);
    order[used++] = static_cast<uint8_t>(c);
  }
  const int bits = used <= 2 ? 1 : used <= 4 ? 2 : 4;
  const size_t lineBytes = 1 + (static_cast<size_t>(width) * bits + 7) / 8;
  std::vector<uint8_t> raw(lineBytes * static_cast<size_t>(height));
  // Each line after its filter type byte (0, none), the leftmost dot in the high bits; eight
  // dots of one colour are Bits bytes of its slot repeated.
  auto pack = [&]<int Bits>() {
    constexpr int PerByte = 8 / Bits;
    uint8_t fill[16];
    for (int c = 0; c < 16; ++c) {
      unsigned byte = 0;
      for (int k = 0; k < PerByte; ++k) byte = byte << Bits | slot[c];
      fill[c] = static_cast<uint8_t>(byte);
    }
    for (int y = 0; y < height; ++y) {
      const uint8_t* line = indices + static_cast<ptrdiff_t>(y) * stride;
      uint8_t* to = raw.data() + lineBytes * y;
      *to++ = 0;
      int x = 0;
      for (; x + 8 <= width; x += 8) {
        uint64_t word;
        std::memcpy(&word, line + x, 8);
        if (word == (line[x] & 0x0F) * 0x0101010101010101ull) {
          std::memset(to, fill[line[x] & 0x0F], Bits);
          to += Bits;
          continue;
        }
        for (int b = 0; b < Bits; ++b) {
          unsigned byte = 0;
          for (int k = 0; k < PerByte; ++k)
            byte = byte << Bits | slot[line[x + b * PerByte + k] & 0x0F];
          *to++ = static_cast<uint8_t>(byte);
        }
      }
      for (; x + PerByte <= width; x += PerByte) {
        unsigned byte = 0;
        for (int k = 0; k < PerByte; ++k) byte = byte << Bits | slot[line[x + k] & 0x0F];
        *to++ = static_cast<uint8_t>(byte);
      }
      if (x < width) {
        unsigned byte = 0;
        int k = 0;
        for (; x < width; ++x, ++k) byte = byte << Bits | slot[line[x] & 0x0F];
        *to = static_cast<uint8_t>(byte << (Bits * (PerByte - k)));
      }
    }
  };
  if (bits == 1)
    pack.template operator()<1>();
  else if (bits == 2)
    pack.template operator()<2>();
  else
    pack.template operator()<4>();

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {static_cast<uint8_t>(bits), 3, 0, 0, 0});
  Chunk(png, "IHDR", header.data(), header.size());
  uint8_t colours[48];
  for (int i = 0; i < used; ++i) {
    const render::Rgb& c = palette[order[i]];
    colours[3 * i] = c.r;
    colours[3 * i + 1] = c.g;
    colours[3 * i + 2] = c.b;
  }
  Chunk(png, "PLTE", colours, static_cast<size_t>(used) * 3);
  // One deflate state kept for every strip: making one allocates and clears some 256 KB,
  // more work than compressing a strip.
  static thread_local Deflater deflater;
  z_stream& z = deflater.stream;
  deflateReset(&z);
  std::vector<uint8_t> deflated(deflateBound(&z, static_cast<uLong>(raw.size())));
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = deflated.data();
  z.avail_out = static_cast<uInt>(deflated.size());
  deflate(&z, Z_FINISH);
  const size_t size = deflated.size() - z.avail_out;
  Chunk(png, "IDAT", deflated.data(), size);
  Chunk(png, "IEND", nullptr, 0);
  return png;
}

void AppendBase64(const uint8_t* data, size_t size, std::string& out) {
  static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    const char quad[4] = {Digits[v >> 18], Digits[(v >> 12) & 63], Digits[(v >> 6) & 63],
                          Digits[v & 63]};
    out.append(quad, 4);
  }
  if (i < size) {
    const uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
    out += Digits[v >> 18];
    out += Digits[(v >> 12) & 63];
    out += i + 1 < size ? Digits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

void KittyOutput::Command(const std::string& keys, const std::vector<uint8_t>& payload,
                          std::string& out) {
  // The protocol's limit for one escape code's payload; all but the last carry m=1.
  constexpr size_t ChunkBytes = 4096 / 4 * 3;
  size_t at = 0;
  do {
    const size_t n = std::min(ChunkBytes, payload.size() - at);
    const bool more = at + n < payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += keys;
      if (more) out += ",m=1";
    } else {
      out += more ? "m=1" : "m=0";
    }
    if (n > 0) {
      out += ';';
      AppendBase64(payload.data() + at, n, out);
    }
    out += "\x1b\\";
    at += n;
  } while (at < payload.size());
}

void KittyOutput::Show(const PictureLayout& layout, const uint8_t* picture,
                       const render::Palette& palette, std::string& out) {
  if (showing_) Remove(out);
  palette_ = palette;
  out += "\x1b[" + std::to_string(layout.row + 1) + ";" + std::to_string(layout.column + 1) + "H";
  const std::vector<uint8_t> png =
      PalettePng(picture, PictureWidth, PictureHeight, PictureWidth, palette_);
  Command("a=T,f=100,q=2,C=1,i=" + std::to_string(ImageId) +
              ",c=" + std::to_string(layout.columns) + ",r=" + std::to_string(layout.rows),
          png, out);
  showing_ = true;
}

void KittyOutput::Update(const uint8_t* picture, int first, int count, std::string& out) {
  if (!showing_ || count <= 0) return;
  const std::vector<uint8_t> png =
      PalettePng(picture + static_cast<ptrdiff_t>(first) * PictureWidth, PictureWidth, count,
                 PictureWidth, palette_);
  // The frame's rectangle is given even for a PNG, whose header has it too: kitty asks for it.
  Command("a=f,r=1,X=1,f=100,q=2,i=" + std::to_string(ImageId) + ",y=" + std::to_string(first) +
              ",s=" + std::to_string(PictureWidth) + ",v=" + std::to_string(count),
          png, out);
}

void KittyOutput::Remove(std::string& out) {
  if (!showing_) return;
  Erase(PictureLayout{}, out);
  showing_ = false;
}

void KittyOutput::Erase(const PictureLayout&, std::string& out) const {
  // An image never sent is not there to delete; q=2 keeps the terminal quiet about it.
  out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(ImageId) + "\x1b\\";
}

}  // namespace terminal
