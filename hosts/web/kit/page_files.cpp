// The kit's page has no file system: the files the person chose, and the parts the page
// carries, are bytes the script hands over under their names. This file stands in for
// common/artfiles/file_bytes.cpp in the kit's module (it defines every function of that file,
// so the linker never takes the other from its library): the same bounds and the same words
// for a file too large, so that every reader and its messages are glowbug-make's.
#include "hosts/web/kit/page_files.h"

#include <map>
#include <stdexcept>
#include <string>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/file_bytes.h"

namespace kit {

namespace {

// A file's bytes, or for one too large to be held its size alone (`size`), which every
// reader refuses with the words glowbug-make's bounded read gives.
struct PageFile {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};

std::map<std::string, PageFile>& Files() {
  static std::map<std::string, PageFile> files;
  return files;
}

}  // namespace

void PutFile(const std::string& name, std::vector<uint8_t> bytes) {
  const uint64_t size = bytes.size();
  Files()[name] = PageFile{std::move(bytes), size};
}

void PutSize(const std::string& name, uint64_t size) {
  Files()[name] = PageFile{{}, size};
}

void RemoveFile(const std::string& name) {
  Files().erase(name);
}

}  // namespace kit

namespace artfiles {

std::string NameOf(const std::filesystem::path& path) {
  return IsStandardInput(path) ? "standard input" : path.string();
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t most,
                                   const char* kind) {
  const std::string name = NameOf(path);
  const auto found = kit::Files().find(path.string());
  if (found == kit::Files().end())
    throw ArtFileError(name, "cannot open: No such file or directory");
  if (found->second.size > most)
    throw ArtFileError(name, std::to_string(found->second.size) + " bytes is more than " + kind +
                                 " can be (" + std::to_string(most) + " bytes at most)");
  if (found->second.bytes.size() != found->second.size)
    throw ArtFileError(name, "cannot read: the page holds only its size");
  return found->second.bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t>) {
  throw ArtFileError(path.string(), "the page writes no files");
}

void WriteEncoded(const std::filesystem::path& path, const std::function<std::vector<uint8_t>()>&) {
  throw ArtFileError(path.string(), "the page writes no files");
}

}  // namespace artfiles
