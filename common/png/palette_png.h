// Palette pictures (one index 0-15 a dot) as whole PNG files: in memory, with the fewest
// colours and bits a dot a picture needs (the kitty output's strips), or written whole to a
// file, at a scale (the render tool, the recorder's still).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/files/output_file.h"
#include "common/png/deflater.h"
#include "common/png/palette_lines.h"
#include "common/png/png_chunks.h"
#include "render/palette.h"

namespace png {

// PNG's largest width and height (2^31 - 1).
constexpr uint64_t MostDots = 0x7FFFFFFF;

// Appends the PNG of `indices` (width x height, `stride` bytes a line) in the entries
// `slots` gives the colours of `palette`, its lines deflated by `deflater`; `lines` is
// scratch space, kept by the caller so that a stream of pictures allocates nothing.
void AppendPalettePng(const uint8_t* indices, int width, int height, ptrdiff_t stride,
                      const render::Palette& palette, const PaletteSlots& slots, Deflater& deflater,
                      Bytes& lines, Bytes& to);

// The picture as a 16-colour PNG, each dot `scale` pixels wide, into a file already open.
// `lines` is the output's height: 0 for `scale` lines a source line (square dots); any other
// count takes each output line from the nearest source line (render::SourceIndex), which
// repeats lines and so adds no colour: the 4:3 shape of render::MonitorLines. One line at a
// time, so that a large scale costs time and no memory. A failed write shows in `out`.
void WritePalettePng(files::OutputFile& out, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const render::Palette& palette, int scale, int lines = 0);

// The same, to `path`, whole or not at all. False with a message naming the file on failure.
bool WritePalettePng(const std::string& path, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const render::Palette& palette, int scale,
                     std::string& error, int lines = 0);

}  // namespace png
