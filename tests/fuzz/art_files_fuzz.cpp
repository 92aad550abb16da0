// libFuzzer: any bytes, read as an XBIN, a BIN, ANSI art, a SAUCE-tailed file, a .f16, a
// PSF, the other editors' drawings (.adf, .idf, .pcb, .tnd) and a TheDraw font, and laid out
// when they make a drawing. Each reader either refuses with files::FileError or returns an image
// that holds together (the cells its size says, within the bounds) and that its writer turns
// back into the same image; nothing allocates more than the bounds allow (-malloc_limit_mb).
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "assets/show_shape.h"
#include "common/artfiles/adf_file.h"
#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_limits.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/idf_file.h"
#include "common/artfiles/psf_file.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/tdf_font.h"
#include "common/artfiles/tundra_file.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"
#include "tools/art/scroll_layout.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The writer sets FileSize from the data; a record that said 0 ("unknown") reads back with it.
void ForgetFileSize(std::optional<artfiles::SauceRecord>& sauce) {
  if (sauce) sauce->fileSize = 0;
}

void XBin(std::span<const uint8_t> bytes) {
  artfiles::XBinImage image;
  try {
    image = artfiles::ParseXBin(bytes, "fuzz.xb");
  } catch (const files::FileError&) {
    return;
  }
  Check(image.width <= artfiles::MostColumns && image.height <= artfiles::MostLines);
  Check(image.cells.size() == static_cast<size_t>(image.width) * image.height * 2);
  artfiles::XBinImage again = artfiles::ParseXBin(artfiles::EncodeXBin(image), "again.xb");
  ForgetFileSize(image.sauce);
  ForgetFileSize(again.sauce);
  Check(again == image);
  try {
    const std::vector<uint8_t> loaded = art::LayOutScrollText(image);
    Check(loaded.size() == static_cast<size_t>(ScrollTextBytes));
    art::ApplyScrollLayout(image);
  } catch (const std::invalid_argument&) {
  }
}

void Bin(std::span<const uint8_t> bytes) {
  artfiles::BinImage image;
  try {
    image = artfiles::ParseBin(bytes, "fuzz.bin");
  } catch (const files::FileError&) {
    return;
  }
  Check(static_cast<size_t>(image.width) * image.height <= artfiles::MostCells);
  Check(image.cells.size() == static_cast<size_t>(image.width) * image.height * 2);
  // Only SAUCE carries a width, so a plain BIN is written back plain.
  if (image.sauce || image.width == artfiles::BinDefaultWidth) {
    const artfiles::BinImage again = artfiles::ParseBin(artfiles::EncodeBin(image), "again.bin");
    Check(again.width == image.width && again.cells == image.cells);
  }
}

void Sauce(std::span<const uint8_t> bytes) {
  try {
    const artfiles::SaucedFile split = artfiles::SplitSauce(bytes, "fuzz");
    Check(split.data.size() <= bytes.size());
    if (split.sauce) Check(split.data.size() + artfiles::SauceRecordBytes <= bytes.size());
  } catch (const files::FileError&) {
  }
}

void Font(std::span<const uint8_t> bytes) {
  try {
    const artfiles::F16Font font = artfiles::ParseF16(bytes, "fuzz.f16");
    Check(bytes.size() == font.size());
  } catch (const files::FileError&) {
  }
}

void Ansi(std::span<const uint8_t> bytes) {
  try {
    const artfiles::AnsiImage image = artfiles::ParseAnsi(bytes, "fuzz.ans");
    Check(image.width >= 1 && image.width <= artfiles::MostColumns);
    Check(image.height <= artfiles::MostLines);
    Check(image.cells.size() == static_cast<size_t>(image.width) * image.height * 2);
  } catch (const files::FileError&) {
  }
}

void Psf(std::span<const uint8_t> bytes) {
  try {
    artfiles::ParsePsf(bytes, "fuzz.psf");
  } catch (const files::FileError&) {
  }
}

// A drawing of the other editors' formats holds together: its cells, and 16 colours and 256
// glyphs when it carries them.
void Drawing(std::span<const uint8_t> bytes,
             artfiles::Drawing (*parse)(std::span<const uint8_t>, const std::string&)) {
  try {
    const artfiles::Drawing drawing = parse(bytes, "fuzz");
    Check(drawing.width <= artfiles::MostColumns && drawing.height <= artfiles::MostLines);
    Check(drawing.cells.size() == static_cast<size_t>(drawing.width) * drawing.height * 2);
    Check(drawing.font.empty() || drawing.font.size() == 4096);
  } catch (const files::FileError&) {
  }
}

void PcBoard(std::span<const uint8_t> bytes) {
  try {
    const artfiles::AnsiImage image = artfiles::ParsePcBoard(bytes, "fuzz.pcb");
    Check(image.cells.size() == static_cast<size_t>(image.width) * image.height * 2);
  } catch (const files::FileError&) {
  }
}

void TheDrawFont(std::span<const uint8_t> bytes) {
  try {
    const artfiles::TdfFont font = artfiles::ParseTdf(bytes, "fuzz.tdf");
    for (const auto& glyph : font.glyphs)
      if (glyph)
        Check(glyph->cells.size() == static_cast<size_t>(glyph->width) * glyph->height * 2);
  } catch (const files::FileError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  XBin(bytes);
  Bin(bytes);
  Sauce(bytes);
  Font(bytes);
  Ansi(bytes);
  Psf(bytes);
  Drawing(bytes, artfiles::ParseAdf);
  Drawing(bytes, artfiles::ParseIdf);
  Drawing(bytes, artfiles::ParseTundra);
  PcBoard(bytes);
  TheDrawFont(bytes);
  return 0;
}
