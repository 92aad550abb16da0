// Gunzip for the page's build, which has no zlib: a .psf.gz is refused in one line that says
// what to do instead.
#include "common/artfiles/art_file_error.h"
#include "common/artfiles/gzip_bytes.h"

namespace artfiles {

std::vector<uint8_t> Gunzip(std::span<const uint8_t>, size_t, const std::string& file) {
  throw ArtFileError(file, "a .psf.gz is not unpacked in the page; give the .psf inside it");
}

}  // namespace artfiles
