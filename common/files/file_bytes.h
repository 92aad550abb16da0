// Whole files in and out as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace files {

class FileError;

// "-" names standard input wherever an art file is read.
inline bool IsStandardInput(const std::filesystem::path& path) {
  return path == "-";
}
// The name an error gives the file: "standard input" for "-".
std::string NameOf(const std::filesystem::path& path);

// A regular file of at most `most` bytes, or standard input ("-") whatever it is, up to the
// same bound. Throws files::FileError naming the file when it cannot
// be read, is a folder, a FIFO or a device (which could block or never end), or is larger;
// `kind` names what the file should be in that message ("an XBIN", "a .f16 character set").
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t most,
                                   const char* kind);

// Where ReadFileBytes takes a named file's bytes from: the file system, unless a host that
// has none (the kit's page: files are bytes its script hands over) puts its own in force.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // The bytes of `path` (never "-"), at most `most`; throws files::FileError as ReadFileBytes does,
  // a file past the bound with TooLarge's words.
  virtual std::vector<uint8_t> Read(const std::filesystem::path& path, size_t most,
                                    const char* kind) = 0;
};
// From now on ReadFileBytes reads named files from `source`; nullptr: the file system again.
void ReadFilesFrom(FileSource* source);

// The refusal of a file of `size` bytes past `most`, in every source's words; `how` says
// what was seen ("4194305 bytes is", "it grew while it was read, to").
files::FileError TooLarge(const std::string& name, const std::string& how, size_t most,
                          const char* kind);

// Writes whole or not at all (files::OutputFile). Throws files::FileError when that fails.
void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes what `encode` makes; an encoder's std::invalid_argument (parts that do not fit
// together) becomes an files::FileError naming the file.
void WriteEncoded(const std::filesystem::path& path,
                  const std::function<std::vector<uint8_t>()>& encode);

}  // namespace files
