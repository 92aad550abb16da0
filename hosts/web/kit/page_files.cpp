// The kit's page has no file system: the files the person chose, and the parts the page
// carries, are bytes the script hands over under their names. The readers take them through
// files::FileSource, with the same bounds and the same words for a file too large, so that
// every reader and its messages are glowbug-make's.
#include "hosts/web/kit/page_files.h"

#include <map>
#include <string>

#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace kit {

namespace {

// A file's bytes, or for one too large to be held its size alone (`size`), which every
// reader refuses with the words glowbug-make's bounded read gives.
struct PageFile {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};

class PageFiles final : public files::FileSource {
 public:
  std::vector<uint8_t> Read(const std::filesystem::path& path, size_t most,
                            const char* kind) override {
    const std::string name = path.string();
    const auto found = files.find(name);
    if (found == files.end())
      throw files::FileError(name, "cannot open: No such file or directory");
    if (found->second.size > most)
      throw files::TooLarge(name, std::to_string(found->second.size) + " bytes is", most, kind);
    if (found->second.bytes.size() != found->second.size)
      throw files::FileError(name, "cannot read: the page holds only its size");
    return found->second.bytes;
  }

  std::map<std::string, PageFile> files;
};

PageFiles& Files() {
  static PageFiles source;
  return source;
}

}  // namespace

void ReadFromPage() {
  files::ReadFilesFrom(&Files());
}

void PutFile(const std::string& name, std::vector<uint8_t> bytes) {
  const uint64_t size = bytes.size();
  Files().files[name] = PageFile{std::move(bytes), size};
}

void PutSize(const std::string& name, uint64_t size) {
  Files().files[name] = PageFile{{}, size};
}

void RemoveFile(const std::string& name) {
  Files().files.erase(name);
}

}  // namespace kit
