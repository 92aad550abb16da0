/*
 * Writes an index image as a 16-colour palette PNG, enlarged by repeating dots, and reads a PNG
 * back as packed 8-bit RGB, both through libpng's simplified API. Either function returns false on
 * failure and sets error only then.
 */
#include "render/png_image.h"

#include <png.h>

#include <cstring>

namespace render {

bool WritePalettePng(const std::string& path, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const Palette& palette, int scale, std::string& error) {
  if (width <= 0 || height <= 0 || scale < 1) {
    error = path + ": nothing to write (" + std::to_string(width) + "x" + std::to_string(height) +
            " at scale " + std::to_string(scale) + ")";
    return false;
  }
  const size_t outWidth = static_cast<size_t>(width) * scale;
  const size_t outHeight = static_cast<size_t>(height) * scale;
  std::vector<uint8_t> scaled(outWidth * outHeight);
  for (int y = 0; y < height; ++y) {
    uint8_t* line = scaled.data() + static_cast<size_t>(y) * scale * outWidth;
    const uint8_t* from = indices + y * stride;
    // Each dot becomes a run of scale bytes; the mask keeps every index inside the 16-entry
    // colormap.
    for (int x = 0; x < width; ++x)
      std::memset(line + static_cast<size_t>(x) * scale, from[x] & 0x0F, scale);
    // Only the first line of a block is built dot by dot: at scale 3 it is copied to the two
    // below.
    for (int copy = 1; copy < scale; ++copy) std::memcpy(line + copy * outWidth, line, outWidth);
  }

  uint8_t colormap[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colormap[3 * i] = palette[i].r;
    colormap[3 * i + 1] = palette[i].g;
    colormap[3 * i + 2] = palette[i].b;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(outWidth);
  image.height = static_cast<png_uint_32>(outHeight);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  if (!png_image_write_to_file(&image, path.c_str(), 0, scaled.data(),
                               static_cast<png_int_32>(outWidth), colormap)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadPngRgb(const std::string& path, RgbImage& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  // Set after the header is read and before PNG_IMAGE_SIZE, which computes the buffer size from
  // it.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // The output format has no alpha, so transparent pixels are composited onto this colour.
  const png_color black{0, 0, 0};
  // Row stride 0 means tightly packed rows. On failure out already has the new size, and its
  // pixels may be incomplete.
  if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace render
