/*
 * Encodes an indexed picture as a PNG along two paths that share AppendHeader. AppendPalettePng
 * packs and deflates the whole picture at once into a single IDAT in memory. The streaming
 * WritePalettePng packs one source line at a time into one zlib stream and hands the file a chunk
 * when enough has gathered; the overload taking a path checks sizes, opens the file, and commits
 * or abandons it.
 */
#include "common/png/palette_png.h"

#include <cstring>
#include <exception>
#include <vector>

#include "common/files/shown_name.h"
#include "render/picture_scale.h"

namespace png {

namespace {

// The still's IDAT chunks are written as they fill: a picture at a large scale never waits
// whole in memory.
constexpr size_t IdatBytes = 1 << 20;

void AppendHeader(int width, int height, const render::Palette& palette, const PaletteSlots& slots,
                  Bytes& to) {
  render::Rgb colours[16];
  for (int i = 0; i < slots.count; ++i) colours[i] = palette[slots.colour[i]];
  AppendSignature(to);
  AppendPaletteHeader(to, width, height, slots.bits, colours, slots.count);
}

}  // namespace

void AppendPalettePng(const uint8_t* indices, int width, int height, ptrdiff_t stride,
                      const render::Palette& palette, const PaletteSlots& slots, Deflater& deflater,
                      Bytes& lines, Bytes& to) {
  // Packing comes first because Bound needs the packed size; clear keeps the vector's capacity for
  // the next picture.
  lines.clear();
  AppendLines(indices, width, height, stride, slots, lines);
  // One reservation for the whole picture: the chunks around deflate's worst case.
  to.reserve(to.size() + 256 + deflater.Bound(lines.size()));
  // With 16 colours the signature is 8 bytes, IHDR 25, PLTE 60, and IDAT and IEND add 12 each:
  // 117, within the 256 reserved.
  AppendHeader(width, height, palette, slots, to);
  const size_t idat = BeginChunk(to, "IDAT");
  deflater.Deflate(lines.data(), lines.size(), to);
  EndChunk(to, idat);
  AppendChunk(to, "IEND", nullptr, 0);
}

void WritePalettePng(files::OutputFile& out, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const render::Palette& palette, int scale, int lines) {
  const PaletteSlots slots = AllColours();
  const int outWidth = width * scale;
  const int outHeight = lines > 0 ? lines : height * scale;
  Bytes pending;
  AppendHeader(outWidth, outHeight, palette, slots, pending);
  // zlib's best: a still is made once and kept.
  Deflater deflater(9, 9);
  deflater.Start();
  std::vector<uint8_t> scaled(static_cast<size_t>(outWidth));
  Bytes line;
  int packed = -1;  // the source line `line` holds
  size_t idat = BeginChunk(pending, "IDAT");
  for (int d = 0; d < outHeight && !out.Failed(); ++d) {
    const int y = render::SourceIndex(d, height, outHeight);
    // Output lines that fall on the same source line reuse the packed bytes, though each is still
    // deflated; -1 matches no line, so the first is packed.
    if (y != packed) {
      const uint8_t* from = indices + static_cast<ptrdiff_t>(y) * stride;
      const uint8_t* dots = from;
      // At scale 4, dot 5 fills bytes 20 to 23 of `scaled`; at scale 1 the source line is used in
      // place.
      if (scale > 1) {
        for (int x = 0; x < width; ++x)
          std::memset(&scaled[static_cast<size_t>(x) * scale], from[x], static_cast<size_t>(scale));
        dots = scaled.data();
      }
      line.clear();
      AppendLines(dots, outWidth, 1, outWidth, slots, line);
      packed = y;
    }
    deflater.Add(line.data(), line.size(), pending);
    if (pending.size() - idat >= IdatBytes) {
      // The length is patched into the chunk's start, so the chunk must be closed before its bytes
      // leave; clearing then puts the next one at offset 0.
      EndChunk(pending, idat);
      out.Write(pending.data(), pending.size());
      pending.clear();
      idat = BeginChunk(pending, "IDAT");
    }
  }
  deflater.Finish(pending);
  EndChunk(pending, idat);
  AppendChunk(pending, "IEND", nullptr, 0);
  out.Write(pending.data(), pending.size());
}

bool WritePalettePng(const std::string& path, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const render::Palette& palette, int scale,
                     std::string& error, int lines) {
  // The products are taken in 64 bits, as 70000 x 40000 = 2800000000 would overflow an int;
  // passing here is what lets the other overload multiply in int.
  if (width <= 0 || height <= 0 || scale < 1 || lines < 0 ||
      static_cast<uint64_t>(width) * scale > MostDots ||
      static_cast<uint64_t>(height) * scale > MostDots) {
    error = files::ShownName(path) + ": no picture of " + std::to_string(width) + "x" +
            std::to_string(height) + " at scale " + std::to_string(scale) + " can be written";
    return false;
  }
  files::OutputFile out;
  if (!out.Open(path)) {
    error = out.Error();
    return false;
  }
  try {
    WritePalettePng(out, indices, width, height, stride, palette, scale, lines);
  } catch (const std::exception& e) {
    error = files::ShownName(path) + ": " + e.what();
    out.Abandon();
    return false;
  }
  if (!out.Commit()) {
    error = out.Error();
    out.Abandon();
    return false;
  }
  return true;
}

}  // namespace png
