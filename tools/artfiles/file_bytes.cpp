/*
 * Loads a file whole and replaces a file whole, with ArtFileError for a file that cannot be
 * opened, created, written or renamed.
 */
#include "tools/artfiles/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/artfiles/art_file_error.h"

namespace artfiles {

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArtFileError(path.string(), std::string("cannot open: ") + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw ArtFileError(path.string(), "cannot read it to the end");
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::filesystem::path temporary = path;
  // Appends to the name, so OUT.BIN becomes OUT.BIN.new in the same folder; a rename within one
  // file system can replace the target in one step.
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
      throw ArtFileError(temporary.string(), std::string("cannot create: ") + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, and a full disk may show only then. The destructor would hide
    // that failure, so the stream is closed and tested before the rename.
    out.close();
    if (!out) throw ArtFileError(temporary.string(), "cannot write it");
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) throw ArtFileError(path.string(), "cannot replace it: " + error.message());
}

}  // namespace artfiles
