// Gunzip for the page's build, which has no zlib: a .psf.gz is refused in one line that says
// what to do instead.
#include "common/artfiles/gzip_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {

std::vector<uint8_t> Gunzip(std::span<const uint8_t>, size_t, const std::string& file) {
  throw files::FileError(file, "a .psf.gz is not unpacked in the page; give the .psf inside it");
}

}  // namespace artfiles
