// The largest art the readers take. The scene's drawings are 80 or 160 columns and at most a
// few thousand lines; these bounds are far above that and keep a hostile header from asking
// for gigabytes: the cells of the largest picture are 2 MB, its file at most 4 MiB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace artfiles {

constexpr uint32_t MostColumns = 1000;
constexpr uint32_t MostLines = 10000;
constexpr uint32_t MostCells = 1000000;
// An XBIN of MostCells, compressed at its worst (3 bytes a cell), with a 512-glyph font of 32
// lines and the longest SAUCE comment, fits with room to spare.
constexpr size_t MostArtFileBytes = 4 << 20;
// A PSF font, unpacked: Debian's largest console fonts (512 glyphs of 32x32 with a Unicode
// table) are under 100 KiB.
constexpr size_t MostFontFileBytes = 1 << 20;

}  // namespace artfiles
