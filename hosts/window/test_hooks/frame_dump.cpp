/*
 * Saves and loads a FrameDump as its raw bytes, so writer and reader must be built with the same
 * struct layout.
 */
#include "hosts/window/test_hooks/frame_dump.h"

#include <cstdio>
#include <type_traits>

namespace window {

static_assert(std::is_trivially_copyable_v<FrameDump>);

bool WriteFrameDump(const std::string& path, const FrameDump& dump) {
  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(&dump, sizeof dump, 1, f) == 1;
  // Closing comes first in the test so that the file is closed even after a failed write; buffered
  // bytes may also fail only here.
  if (std::fclose(f) != 0 || !written) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ReadFrameDump(const std::string& path, FrameDump& dump) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const bool read = std::fread(&dump, sizeof dump, 1, f) == 1;
  std::fclose(f);
  return read && dump.magic == FrameDump::Magic;
}

}  // namespace window
