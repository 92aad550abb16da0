/*
 * Reads and writes XBIN images. ParseXBin goes through the file front to back with one offset,
 * `at`, that moves past the header, the palette, the font and the cells in turn; each part is
 * measured against the bytes left before it is copied, and Decompress moves the same offset when
 * the cells are packed. EncodeXBin lays out the same parts in the same order, uncompressed.
 * ReadXBin and WriteXBin put files around the two. A malformed file throws FileError, an image
 * whose parts do not fit std::invalid_argument.
 */
#include "common/artfiles/xbin.h"

#include <algorithm>
#include <stdexcept>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {

namespace {

constexpr size_t HeaderBytes = 11;
constexpr size_t PaletteBytes = 48;
constexpr uint8_t FlagPalette = 0x01;
constexpr uint8_t FlagFont = 0x02;
constexpr uint8_t FlagCompressed = 0x04;
constexpr uint8_t FlagNonBlink = 0x08;
constexpr uint8_t Flag512 = 0x10;
constexpr uint8_t KnownFlags = 0x1F;

std::string Hex(unsigned value, int digits) {
  static const char* const Digits = "0123456789ABCDEF";
  std::string text;
  // Takes the highest four bits first and keeps leading zeros: 26 in two digits gives "1Ah", 5
  // gives "05h".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 15];
  return text + "h";
}

std::string Bytes(size_t count) {
  return Count(count, "byte", "bytes");
}

// Runs of one to 64 cells. The top two bits of a run's first byte say what repeats:
// 00 nothing (count pairs follow), 01 the character (then count attributes),
// 10 the attribute (then count characters), 11 both (one pair).
void Decompress(std::span<const uint8_t> in, size_t& at, std::vector<uint8_t>& cells,
                const std::string& file) {
  // The caller sizes `cells` for the whole image beforehand, and that size, not the end of the
  // input, decides when the runs are complete. `at` is the caller's own offset and ends just past
  // the last run, so the caller can count what is left over.
  const size_t total = cells.size() / 2;
  size_t cell = 0;
  auto need = [&](size_t count) {
    // The subtraction cannot wrap, because `at` never passes the end: each advance below follows a
    // check for that many bytes.
    if (in.size() - at < count)
      throw files::FileError(file, "the compressed cells end inside a run at cell " +
                                       std::to_string(cell) + " of " + std::to_string(total));
  };
  while (cell < total) {
    need(1);
    const uint8_t head = in[at++];
    // The low six bits hold the count less one: a head of 45h is type 1 with 5 + 1 = 6 cells, so 7
    // more bytes are read and 12 bytes of `cells` filled.
    const size_t count = (head & 0x3F) + 1u;
    // Has to come before the writes, which index `cells` without a check. Cells are counted over
    // the whole image, so a run may cross from one row into the next.
    if (cell + count > total)
      throw files::FileError(file, "a compressed run of " + Count(count, "cell", "cells") +
                                       " at cell " + std::to_string(cell) +
                                       " goes past the last cell (" + std::to_string(total) + ")");
    switch (head >> 6) {
      case 0:
        need(2 * count);
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), 2 * count,
                    cells.begin() + static_cast<std::ptrdiff_t>(2 * cell));
        at += 2 * count;
        break;
      case 1:
        need(1 + count);
        for (size_t i = 0; i < count; ++i) {
          cells[2 * (cell + i)] = in[at];
          cells[2 * (cell + i) + 1] = in[at + 1 + i];
        }
        at += 1 + count;
        break;
      case 2:
        need(1 + count);
        for (size_t i = 0; i < count; ++i) {
          cells[2 * (cell + i)] = in[at + 1 + i];
          cells[2 * (cell + i) + 1] = in[at];
        }
        at += 1 + count;
        break;
      // Two bits leave only the value 3 for this case.
      default:
        need(2);
        for (size_t i = 0; i < count; ++i) {
          cells[2 * (cell + i)] = in[at];
          cells[2 * (cell + i) + 1] = in[at + 1];
        }
        at += 2;
        break;
    }
    cell += count;
  }
}

}  // namespace

XBinImage ParseXBin(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  std::span<const uint8_t> in = split.data;
  // The size is tested first, so the comparison never reads past a shorter input.
  if (in.size() < 5 || !std::equal(in.begin(), in.begin() + 5, "XBIN\x1A")) {
    std::string start;
    for (size_t i = 0; i < std::min<size_t>(in.size(), 5); ++i)
      start += (i ? " " : "") + Hex(in[i], 2);
    throw files::FileError(file,
                           "not an XBIN file: it begins " +
                               (start.empty() ? std::string("with nothing") : "with " + start) +
                               " instead of \"XBIN\" 1Ah");
  }
  if (in.size() < HeaderBytes)
    throw files::FileError(file, "the XBIN header is cut short: " + Bytes(in.size()) + " of " +
                                     std::to_string(HeaderBytes));
  XBinImage image;
  image.width = ReadU16(in, 5);
  image.height = ReadU16(in, 7);
  image.fontHeight = in[9];
  const uint8_t flags = in[10];
  // KnownFlags covers bits 0 to 4: flags of 25h leave 20h over, and the message shows both.
  if ((flags & ~KnownFlags) != 0)
    throw files::FileError(file, "the XBIN flags " + Hex(flags, 2) + " have unknown bits set (" +
                                     Hex(flags & ~KnownFlags & 0xFF, 2) + ")");
  // Checked even when no font follows, so an image returned from here has a height EncodeXBin
  // accepts too.
  if (image.fontHeight < 1 || image.fontHeight > 32)
    throw files::FileError(
        file, "font height " + std::to_string(image.fontHeight) + " is outside 1 to 32 scan lines");
  image.nonBlink = (flags & FlagNonBlink) != 0;
  size_t at = HeaderBytes;

  if (flags & FlagPalette) {
    if (in.size() - at < PaletteBytes)
      throw files::FileError(file, "the palette is cut short: " + Bytes(in.size() - at) + " of 48");
    std::array<uint8_t, 48> palette{};
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), PaletteBytes, palette.begin());
    // Byte i belongs to colour i / 3 and component i % 3, so byte 47 is the blue of colour 15.
    for (size_t i = 0; i < PaletteBytes; ++i)
      if (palette[i] > 63)
        throw files::FileError(file, "palette colour " + std::to_string(i / 3) + " has " +
                                         std::string(1, "RGB"[i % 3]) + " = " +
                                         std::to_string(palette[i]) +
                                         ", above 63 (6-bit DAC values)");
    image.palette = palette;
    at += PaletteBytes;
  }
  if (flags & FlagFont) {
    // With 16 rows to a glyph the font takes 4096 bytes, or 8192 for 512 glyphs.
    const size_t glyphs = (flags & Flag512) ? 512 : 256;
    const size_t fontBytes = glyphs * image.fontHeight;
    if (in.size() - at < fontBytes)
      throw files::FileError(file, "the font is cut short: " + Bytes(in.size() - at) + " of " +
                                       std::to_string(fontBytes) + " (" + std::to_string(glyphs) +
                                       " glyphs of " + Count(image.fontHeight, "row", "rows") +
                                       ")");
    image.font.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                      in.begin() + static_cast<std::ptrdiff_t>(at + fontBytes));
    at += fontBytes;
  } else if (flags & Flag512) {
    // EncodeXBin sets the 512 bit only together with a font of that size, so its output does not
    // end up here.
    throw files::FileError(file, "the XBIN flags ask for 512 characters but carry no font");
  }

  // The header's size is checked against the bounds and against the bytes that follow it
  // before anything is allocated for the cells.
  const size_t cells = static_cast<size_t>(image.width) * image.height;
  if (image.width > MostColumns || image.height > MostLines || cells > MostCells)
    throw files::FileError(
        file, std::to_string(image.width) + " x " + std::to_string(image.height) +
                  " cells is more than this reads (" + std::to_string(MostColumns) + " columns, " +
                  std::to_string(MostLines) + " lines, " + std::to_string(MostCells) +
                  " cells at most)");
  const size_t cellBytes = cells * 2;
  // Compressed, every run of up to 64 cells takes at least two bytes.
  const size_t leastBytes = (flags & FlagCompressed) ? (cells + 63) / 64 * 2 : cellBytes;
  if (in.size() - at < leastBytes)
    throw files::FileError(file, "the cells are cut short: " + std::to_string(image.width) + " x " +
                                     std::to_string(image.height) + " cells need " +
                                     ((flags & FlagCompressed) ? "at least " : "") +
                                     Bytes(leastBytes) + ", " + std::to_string(in.size() - at) +
                                     " are there");
  // Sized in full before either branch: Decompress takes its cell total from this size, and copy_n
  // writes into the vector without growing it.
  image.cells.assign(cellBytes, 0);
  if (flags & FlagCompressed) {
    Decompress(in, at, image.cells, file);
  } else {
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), cellBytes, image.cells.begin());
    at += cellBytes;
  }
  // A file without SAUCE may still end in the 1Ah that marks the end of its data.
  const size_t left = in.size() - at;
  // One 1Ah is let through only when no SAUCE record was found; any other remainder means the
  // header and the data disagree about the size.
  if (left > 0 && !(left == 1 && !split.sauce && in[at] == 0x1A))
    throw files::FileError(file, Bytes(left) + " after the last cell belong to nothing");
  image.sauce = split.sauce;
  return image;
}

XBinImage ReadXBin(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = files::ReadFileBytes(path, MostArtFileBytes, "an XBIN");
  // NameOf's result is the name the error messages carry.
  return ParseXBin(bytes, files::NameOf(path));
}

std::vector<uint8_t> EncodeXBin(const XBinImage& image) {
  const size_t cellBytes = static_cast<size_t>(image.width) * image.height * 2;
  // The parts are checked before any byte is laid out, since the header written from width, height
  // and fontHeight is all a reader has to find where the font and the cells end.
  if (image.cells.size() != cellBytes)
    throw std::invalid_argument("XBIN cells: " + std::to_string(image.cells.size()) +
                                " bytes for " + std::to_string(cellBytes));
  if (image.fontHeight < 1 || image.fontHeight > 32)
    throw std::invalid_argument("XBIN font height must be 1 to 32");
  const size_t glyphBytes = image.fontHeight;
  // The glyph count is not a field but follows from the font's size. The height is at least 1 by
  // now, so an empty font cannot pass for one of 512 glyphs.
  const bool font512 = image.font.size() == 512 * glyphBytes;
  if (!image.font.empty() && image.font.size() != 256 * glyphBytes && !font512)
    throw std::invalid_argument("XBIN font: " + std::to_string(image.font.size()) +
                                " bytes is not 256 or 512 glyphs of " + std::to_string(glyphBytes));
  std::vector<uint8_t> out = {'X', 'B', 'I', 'N', 0x1A};
  PutU16(out, image.width);
  PutU16(out, image.height);
  out.push_back(image.fontHeight);
  // FlagCompressed is never set, because the cells go out as they are; a packed file that is read
  // and written again comes out unpacked.
  uint8_t flags = 0;
  if (image.palette) flags |= FlagPalette;
  if (!image.font.empty()) flags |= FlagFont;
  if (image.nonBlink) flags |= FlagNonBlink;
  if (font512) flags |= Flag512;
  out.push_back(flags);
  // Palette, font, cells is the order ParseXBin reads. An absent part adds no bytes and has its
  // flag clear, so the offsets still agree.
  if (image.palette) out.insert(out.end(), image.palette->begin(), image.palette->end());
  out.insert(out.end(), image.font.begin(), image.font.end());
  out.insert(out.end(), image.cells.begin(), image.cells.end());
  // Has to come last, as the trailer is given the size of everything before it: 11 + 4000 = 4011
  // for 80 x 25 cells without palette or font.
  if (image.sauce) {
    const std::vector<uint8_t> trailer =
        SauceTrailer(*image.sauce, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), trailer.begin(), trailer.end());
  }
  return out;
}

void WriteXBin(const std::filesystem::path& path, const XBinImage& image) {
  // Hands over the encoding as a callable, so EncodeXBin's checks run when WriteEncoded calls it,
  // not before.
  files::WriteEncoded(path, [&] { return EncodeXBin(image); });
}

}  // namespace artfiles
