#include "tools/render/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render_tool {

Picture Draw(const render::TextScreen& screen) {
  Picture picture;
  picture.width = render::ImageWidth(screen);
  picture.height = render::ImageHeight(screen);
  picture.indices.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  render::Rasterize(screen, picture.indices.data(), picture.width);
  return picture;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t chunk[1 << 14];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = path + ": read error";
    return false;
  }
  return true;
}

}  // namespace render_tool
