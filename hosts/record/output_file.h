// A file that appears whole or not at all: written under a temporary name in its own folder
// (so the rename cannot cross file systems) and renamed over the target only when every write
// succeeded. Whatever fails, the temporary file goes and the target is left as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace record {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with Error() set, when the temporary file cannot be made.
  bool Open(const std::string& path);
  void Write(const void* data, size_t size);
  // Overwrites bytes written before (a count or a checksum known only at the end).
  void WriteAt(uint64_t offset, const void* data, size_t size);
  uint64_t Position() const { return position_; }
  // Closes and renames; false, with Error() set and nothing left behind, on any failure.
  bool Commit();
  // Drops the temporary file.
  void Abandon();

  bool Failed() const { return errno_ != 0; }
  // "<path>: <reason>".
  std::string Error() const;

 private:
  void Fail(int error);
  std::string path_;
  std::string temp_;
  FILE* file_ = nullptr;
  uint64_t position_ = 0;
  int errno_ = 0;
};

}  // namespace record
