/*
 * Turns headerless cell data into a BinImage and back. Since the cells say nothing of their shape,
 * reading first splits off the SAUCE record, settles the width from it or from the caller, and
 * only then checks the byte count and works out the height. Writing goes the other way and puts
 * the width back into the record, so that a reader finds it again. An image without a record is
 * written as bare cells, and its width is lost.
 */
#include "common/artfiles/bin_file.h"

#include <stdexcept>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/plural.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {

// `width` must not be 0 when SAUCE gives none, because the row size is a divisor below.
BinImage ParseBin(std::span<const uint8_t> bytes, const std::string& file, uint16_t width) {
  const SaucedFile split = SplitSauce(bytes, file);
  BinImage image;
  image.width = width;
  image.sauce = split.sauce;
  if (split.sauce && split.sauce->dataType == SauceDataBinaryText) {
    if (split.sauce->fileType == 0)
      throw files::FileError(file, "its SAUCE record gives a width of 0 (FileType 0)");
    // FileType is one byte holding half the width: 80 gives 160 columns, and the largest, 255,
    // gives 510.
    image.width = static_cast<uint16_t>(split.sauce->fileType * 2);
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * 2;
  if (split.data.size() % 2 != 0)
    throw files::FileError(file, Count(split.data.size(), "byte", "bytes") +
                                     " of cells is an odd number: every cell is two bytes");
  // A wrong width mostly shows up here: 4000 bytes are 25 rows at 80 columns (160 bytes each), but
  // at 160 columns they leave 160 bytes over after 12 rows.
  if (split.data.size() % rowBytes != 0)
    throw files::FileError(file, Count(split.data.size() / 2, "cell does", "cells do") +
                                     " not make whole rows of " + std::to_string(image.width) +
                                     (split.sauce && split.sauce->dataType == SauceDataBinaryText
                                          ? std::string()
                                          : "; --columns N gives its width"));
  const size_t lines = split.data.size() / rowBytes;
  // Must come before the height is narrowed to 16 bits; at most 10000 lines fit there.
  if (lines > MostLines || split.data.size() / 2 > MostCells)
    throw files::FileError(file, Count(lines, "line", "lines") + " of " +
                                     Count(image.width, "cell", "cells") +
                                     " is more than this reads (" + std::to_string(MostLines) +
                                     " lines, " + std::to_string(MostCells) + " cells at most)");
  image.height = static_cast<uint16_t>(split.data.size() / rowBytes);
  image.cells.assign(split.data.begin(), split.data.end());
  return image;
}

std::vector<uint8_t> EncodeBin(const BinImage& image) {
  // Half the width must fit SAUCE's single byte, hence even and at most 510. This holds even when
  // the image has no record to write.
  if (image.width == 0 || image.width % 2 != 0 || image.width > 510)
    throw std::invalid_argument("a BIN width must be even, 2 to 510 (SAUCE keeps width / 2)");
  if (image.cells.size() != static_cast<size_t>(image.width) * image.height * 2)
    throw std::invalid_argument("BIN cells do not match width x height");
  std::vector<uint8_t> out(image.cells);
  if (image.sauce) {
    // A copy, so the caller's image keeps its own record while the size fields are set to match
    // the cells.
    SauceRecord record = *image.sauce;
    record.dataType = SauceDataBinaryText;
    record.fileType = static_cast<uint8_t>(image.width / 2);
    record.tInfo1 = record.tInfo2 = 0;
    const std::vector<uint8_t> trailer = SauceTrailer(record, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), trailer.begin(), trailer.end());
  }
  return out;
}

// Encoding happens inside the callback, so what EncodeBin throws arises within WriteEncoded, which
// has the path at hand.
void WriteBin(const std::filesystem::path& path, const BinImage& image) {
  files::WriteEncoded(path, [&] { return EncodeBin(image); });
}

}  // namespace artfiles
