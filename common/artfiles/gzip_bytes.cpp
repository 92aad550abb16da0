/*
 * Unpacks a gzip stream in one call to zlib, into a buffer whose size caps the result. The outcome
 * is sorted out only after zlib's state has been freed, so none of the later exceptions leaks it.
 */
#include "common/artfiles/gzip_bytes.h"

#include <zlib.h>

#include "common/files/file_error.h"

namespace artfiles {

std::vector<uint8_t> Gunzip(std::span<const uint8_t> bytes, size_t most, const std::string& file) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer around the deflate stream.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    throw files::FileError(file, "zlib could not start unpacking it");
  // The one spare byte tells a result of exactly `most` bytes from a larger one, which fills it
  // and makes `have` exceed `most`.
  std::vector<uint8_t> out(most + 1);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const size_t have = stream.total_out;
  // Copied before inflateEnd, as the text belongs to the stream.
  const std::string message = stream.msg ? stream.msg : "";
  inflateEnd(&stream);
  if (result == Z_STREAM_END && have <= most) {
    out.resize(have);
    return out;
  }
  if (have > most)
    throw files::FileError(
        file, "it unpacks to more than a font can be (" + std::to_string(most) + " bytes at most)");
  // Too much output was ruled out above, so there was still room and a buffer error means that the
  // input ran out.
  if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_in == 0))
    throw files::FileError(file, "the gzip stream is cut short");
  throw files::FileError(file, "not a gzip stream zlib can unpack" +
                                   (message.empty() ? std::string() : ": " + message));
}

}  // namespace artfiles
