/*
 * Decodes a GIF with giflib and plays it on a single canvas of palette indices that carries over
 * from frame to frame, so each frame's checksum covers the whole picture and not just the
 * rectangle it changed. The caller's GifFile is cleared before anything is read. On failure the
 * reason is in `problem`.
 */
#include "tests/record/gif_file.h"

#include <gif_lib.h>

#include <cstring>

namespace record_test {

bool ReadGif(const std::string& path, GifFile& file, std::string& problem) {
  file = GifFile{};
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    problem = GifErrorString(error);
    return false;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The reason is copied before DGifCloseFile, which frees `gif`.
    problem = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return false;
  }
  file.width = gif->SWidth;
  file.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    file.colourCount = gif->SColorMap->ColorCount;
    // At most 16 colours are copied, but colourCount keeps the table's own size, so a test can
    // notice a larger one.
    for (int i = 0; i < 16 && i < file.colourCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      file.colours[i] = render::Rgb{c.Red, c.Green, c.Blue};
    }
  }
  std::vector<uint8_t> canvas(static_cast<size_t>(file.width) * file.height,
                              static_cast<uint8_t>(gif->SBackGroundColor));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        // The loop count follows in the next block as 1, low byte, high byte: 1, 0, 0 means
        // forever, while 1, 5, 0 leaves `loops` false.
        const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
        file.loops =
            sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
      }
    }
    GifFrame frame;
    const GifImageDesc& d = image.ImageDesc;
    frame.x = d.Left;
    frame.y = d.Top;
    frame.width = d.Width;
    frame.height = d.Height;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delayCs = control.DelayTime;
      frame.disposal = control.DisposalMode;
      frame.transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int cx = d.Left + x, cy = d.Top + y;
        if (cx >= file.width || cy >= file.height) continue;
        const uint8_t v = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
        // A transparent pixel leaves what earlier frames drew there.
        if (frame.transparent && v == control.TransparentColor) continue;
        canvas[static_cast<size_t>(cy) * file.width + cx] = v;
      }
    }
    frame.canvas = HashIndices(canvas, file.colours);
    if (i == 0) file.firstCanvas = canvas;
    file.frames.push_back(frame);
  }
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace record_test
