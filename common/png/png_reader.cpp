/*
 * Decodes a PNG in two libpng steps: the header first, which gives the size to allocate, then the
 * dots into `out`.
 */
#include "common/png/png_reader.h"

#include <png.h>

#include <cstring>

namespace png {

bool ReadPngRgb(const std::string& path, RgbImage& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const png_color black{0, 0, 0};
  // A failure here leaves `out` with its new size but no complete picture; the 0 asks for rows
  // without padding.
  if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace png
