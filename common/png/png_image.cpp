/*
 * Writes and reads PNG files through libpng. WritePalettePng owns the palette, line buffer and
 * output file, and EncodeRows drives libpng with a WriteContext as the shared state: WriteData
 * sends bytes to the file, while OnError keeps the message and jumps back into EncodeRows, which
 * frees libpng's structures and returns false. The file is committed after a full encode and
 * abandoned otherwise. ReadPngRgb stands apart and uses libpng's simplified API.
 */
#include "common/png/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "common/files/output_file.h"
#include "common/files/shown_name.h"

namespace render {

namespace {

struct WriteContext {
  files::OutputFile* out;
  char message[200];
};

// libpng requires that an error handler not return. The text, cut to 199 characters, goes into the
// context because that outlives the jump.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, png_size_t size) {
  auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
  context->out->Write(data, size);
  if (context->out->Failed()) png_error(png, "the write failed");
}

// Passed although empty: with a null flush function libpng falls back to one that treats the I/O
// pointer as a FILE, which the context is not.
void FlushData(png_structp) {}

// One scaled line at a time, so that a large scale costs time and no memory. Nothing here may
// need a destructor: libpng's errors leave through longjmp.
bool EncodeRows(WriteContext& context, const uint8_t* indices, int width, int height,
                ptrdiff_t stride, const png_color* colours, int scale, uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // The null test comes first, so setjmp is reached with both structures made; a later libpng
  // error comes back here with a nonzero value.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const size_t outWidth = static_cast<size_t>(width) * scale;
  png_set_write_fn(png, &context, WriteData, FlushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(outWidth),
               static_cast<png_uint_32>(static_cast<size_t>(height) * scale), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one index a byte in, two a byte in the file
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = indices + y * stride;
    // Only the low four bits of an index count, so 0x1F is drawn as colour 15; at scale 3, dot 2
    // fills bytes 6 to 8.
    for (int x = 0; x < width; ++x)
      std::memset(row + static_cast<size_t>(x) * scale, from[x] & 0x0F, scale);
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const Palette& palette, int scale, std::string& error) {
  if (width <= 0 || height <= 0 || scale < 1 ||
      static_cast<uint64_t>(width) * scale > PngMostDots ||
      static_cast<uint64_t>(height) * scale > PngMostDots) {
    error = files::ShownName(path) + ": no picture of " + std::to_string(width) + "x" +
            std::to_string(height) + " at scale " + std::to_string(scale) + " can be written";
    return false;
  }
  png_color colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
  // Held here because the longjmp back into EncodeRows runs no destructors.
  std::vector<uint8_t> row(static_cast<size_t>(width) * scale);
  files::OutputFile out;
  if (!out.Open(path)) {
    error = out.Error();
    return false;
  }
  WriteContext context{&out, {}};
  const bool encoded =
      EncodeRows(context, indices, width, height, stride, colours, scale, row.data());
  if (!encoded || !out.Commit()) {
    // The file's own error tells more than the text WriteData raises, so it comes first; the last
    // fallback serves a failure that left no message.
    error = out.Failed() ? out.Error()
                         : files::ShownName(path) + ": " +
                               (context.message[0] != 0 ? context.message : "libpng failed");
    out.Abandon();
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
  // The first read step fills in the file's own format; it is replaced before PNG_IMAGE_SIZE,
  // which derives the buffer size from it, here 3 bytes a dot.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace render
