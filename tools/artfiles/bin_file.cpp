/*
 * Converts between BIN files, bare rows of two-byte cells, and BinImage. Reading splits off the
 * SAUCE record first, because the width comes from it and the height only from dividing the cell
 * bytes by that width. Encoding checks the same relations and writes the width back into the
 * record.
 */
#include "tools/artfiles/bin_file.h"

#include <stdexcept>

#include "tools/artfiles/art_file_error.h"
#include "tools/artfiles/file_bytes.h"

namespace artfiles {

BinImage ParseBin(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  BinImage image;
  image.sauce = split.sauce;
  if (split.sauce && split.sauce->dataType == SauceDataBinaryText) {
    // A width of 0 would make rowBytes 0 and the remainder below a division by zero.
    if (split.sauce->fileType == 0)
      throw ArtFileError(file, "its SAUCE record gives a width of 0 (FileType 0)");
    // FileType counts pairs of columns: 80 means 160 columns, so 320 bytes a row. Without a
    // binary-text record the width BinImage starts with stays.
    image.width = static_cast<uint16_t>(split.sauce->fileType * 2);
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * 2;
  if (split.data.size() % 2 != 0)
    throw ArtFileError(file, std::to_string(split.data.size()) +
                                 " bytes of cells is an odd number: every cell is two bytes");
  if (split.data.size() % rowBytes != 0)
    throw ArtFileError(file, std::to_string(split.data.size() / 2) +
                                 " cells do not make whole rows of " + std::to_string(image.width));
  // Must precede the cast, which would turn 65536 rows into 0.
  if (split.data.size() / rowBytes > 0xFFFF) throw ArtFileError(file, "more than 65535 rows");
  image.height = static_cast<uint16_t>(split.data.size() / rowBytes);
  image.cells.assign(split.data.begin(), split.data.end());
  return image;
}

BinImage ReadBin(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return ParseBin(bytes, path.string());
}

std::vector<uint8_t> EncodeBin(const BinImage& image) {
  if (image.width == 0 || image.width % 2 != 0 || image.width > 510)
    throw std::invalid_argument("a BIN width must be even, 2 to 510 (SAUCE keeps width / 2)");
  if (image.cells.size() != static_cast<size_t>(image.width) * image.height * 2)
    throw std::invalid_argument("BIN cells do not match width x height");
  std::vector<uint8_t> out(image.cells);
  if (image.sauce) {
    SauceRecord record = *image.sauce;
    // Set whatever the record held before, so that ParseBin finds the width again; the limit of
    // 510 makes the half fit one byte.
    record.dataType = SauceDataBinaryText;
    record.fileType = static_cast<uint8_t>(image.width / 2);
    record.tInfo1 = record.tInfo2 = 0;
    const std::vector<uint8_t> trailer = SauceTrailer(record, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), trailer.begin(), trailer.end());
  }
  return out;
}

void WriteBin(const std::filesystem::path& path, const BinImage& image) {
  WriteFileBytes(path, EncodeBin(image));
}

}  // namespace artfiles
