#include "hosts/terminal/output/picture/kitty_output.h"

#include <algorithm>

#include "common/png/palette_png.h"

namespace terminal {

std::vector<uint8_t> PalettePng(const uint8_t* indices, int width, int height, int stride,
                                const render::Palette& palette) {
  bool seen[16];
  ColoursUsed(indices, width, height, stride, seen);
  // Level 4: within 5 % of level 9's size on the band at a quarter of its time. A strip is
  // under 20 KB: memory level 6 (a 16 K-entry hash) finds as much as the default's 32 K.
  static thread_local png::Deflater deflater(4, 6);
  static thread_local png::Bytes lines;
  png::Bytes out;
  png::AppendPalettePng(indices, width, height, stride, palette, png::OnlyColours(seen), deflater,
                        lines, out);
  return out;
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
      PalettePng(picture, width_, Mode3PictureHeight, width_, palette_);
  Command("a=T,f=100,q=2,C=1,i=" + std::to_string(ImageId) +
              ",c=" + std::to_string(layout.columns) + ",r=" + std::to_string(layout.rows),
          png, out);
  // A scratch frame for moving the image's own dots, which a frame cannot take from itself
  // where the two rectangles overlap: one dot of data, gapless, so it is never shown.
  Command("a=f,q=2,z=-1,f=24,s=1,v=1,i=" + std::to_string(ImageId), {0, 0, 0}, out);
  showing_ = true;
}

void KittyOutput::Update(const uint8_t* picture, int first, int count, std::string& out) {
  if (!showing_ || count <= 0) return;
  const std::vector<uint8_t> png =
      PalettePng(picture + static_cast<ptrdiff_t>(first) * width_, width_, count, width_, palette_);
  // The frame's rectangle is given even for a PNG, whose header has it too: kitty asks for it.
  Command("a=f,r=1,X=1,f=100,q=2,i=" + std::to_string(ImageId) + ",y=" + std::to_string(first) +
              ",s=" + std::to_string(width_) + ",v=" + std::to_string(count),
          png, out);
}

void KittyOutput::Shift(const uint8_t* picture, int first, int count, int by, int kept,
                        std::string& out) {
  if (!showing_ || count <= 0) return;
  const std::string rows = ",y=" + std::to_string(first) + ",w=" + std::to_string(kept) +
                           ",h=" + std::to_string(count) + ",Y=" + std::to_string(first);
  // The three in one synchronized update, so that no picture between them is drawn.
  out += "\x1b[?2026h";
  // The kept dots into the scratch frame and back, `by` dots to the left (r: from, c: to;
  // X, Y where they are taken, x, y where they go).
  out += "\x1b_Ga=c,q=2,C=1,r=1,c=2,X=" + std::to_string(by) + ",x=0" + rows +
         ",i=" + std::to_string(ImageId) + "\x1b\\";
  out += "\x1b_Ga=c,q=2,C=1,r=2,c=1,X=0,x=0" + rows + ",i=" + std::to_string(ImageId) + "\x1b\\";
  const std::vector<uint8_t> png =
      PalettePng(picture + static_cast<ptrdiff_t>(first) * width_ + kept, width_ - kept, count,
                 width_, palette_);
  Command("a=f,r=1,X=1,f=100,q=2,i=" + std::to_string(ImageId) + ",x=" + std::to_string(kept) +
              ",y=" + std::to_string(first) + ",s=" + std::to_string(width_ - kept) +
              ",v=" + std::to_string(count),
          png, out);
  out += "\x1b[?2026l";
}

void KittyOutput::Remove(std::string& out) {
  if (!showing_) return;
  AppendRemovalBytes(PictureLayout{}, out);
  showing_ = false;
}

void KittyOutput::AppendRemovalBytes(const PictureLayout&, std::string& out) const {
  // An image never sent is not there to delete; q=2 keeps the terminal quiet about it.
  out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(ImageId) + "\x1b\\";
}

}  // namespace terminal
