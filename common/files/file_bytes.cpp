/*
 * Reads whole files into memory under a size bound and writes them back through OutputFile.
 * ReadFileBytes sends "-" to the standard input reader, then any other path to the FileSource in
 * force, and only without one opens the file itself. Both read loops fill a buffer that may grow
 * to one byte past the bound, which is how an oversized input is noticed. Failures met here leave
 * as FileError.
 */
#include "common/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/files/file_error.h"
#include "common/files/output_file.h"

namespace files {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    // A failed open leaves -1 here, which must not be closed.
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Not owned: whoever sets it keeps it alive until another source or nullptr replaces it.
FileSource* Source = nullptr;

}  // namespace

void ReadFilesFrom(FileSource* source) {
  Source = source;
}

files::FileError TooLarge(const std::string& name, const std::string& how, size_t most,
                          const char* kind) {
  return files::FileError(
      name, how + " more than " + kind + " can be (" + std::to_string(most) + " bytes at most)");
}

std::string NameOf(const std::filesystem::path& path) {
  return IsStandardInput(path) ? "standard input" : path.string();
}

namespace {

// Everything up to one byte past `most`: a pipe says its size only by ending.
std::vector<uint8_t> ReadStandardInput(size_t most, const char* kind) {
  std::vector<uint8_t> bytes(std::min<size_t>(most + 1, 65536));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // A full buffer of most + 1 bytes already proves the input too large. With most = 100000 the
      // buffer goes from 65536 to 100001 bytes, and filling that ends the loop.
      if (bytes.size() > most) break;
      bytes.resize(std::min(most + 1, bytes.size() * 2));
    }
    const ssize_t got = read(STDIN_FILENO, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw files::FileError("standard input", std::string("cannot read: ") + std::strerror(errno));
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  if (have > most)
    throw files::FileError("standard input", std::string("more than ") + kind + " can be (" +
                                                 std::to_string(most) + " bytes at most)");
  bytes.resize(have);
  return bytes;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t most,
                                   const char* kind) {
  if (IsStandardInput(path)) return ReadStandardInput(most, kind);
  if (Source != nullptr) return Source->Read(path, most, kind);
  const std::string name = path.string();
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  const Descriptor file(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0)
    throw files::FileError(name, std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  // Asks the open descriptor, not the path, so the file checked is the one read even if the name
  // is replaced meanwhile.
  if (fstat(file.get(), &st) != 0)
    throw files::FileError(name, std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw files::FileError(name, "a folder, not a file");
  if (!S_ISREG(st.st_mode))
    throw files::FileError(
        name, "not a regular file (a device, a FIFO or a socket): only files are read");
  const auto tooLarge = [&](const std::string& how) { return TooLarge(name, how, most, kind); };
  if (static_cast<uintmax_t>(st.st_size) > most)
    throw tooLarge(std::to_string(st.st_size) + " bytes is");
  // A file that grows while it is read still stops at one byte past the bound.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > most) throw tooLarge("it grew while it was read, to");
      bytes.resize(std::min(most + 1, bytes.size() * 2));
    }
    const ssize_t got = read(file.get(), bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw files::FileError(name, std::string("cannot read: ") + std::strerror(errno));
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  if (have > most) throw tooLarge("it grew while it was read, to");
  bytes.resize(have);
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  files::OutputFile out;
  if (out.Open(path.string())) {
    out.Write(bytes.data(), bytes.size());
    // Write returns nothing; a failed one is remembered and makes Commit return false, so this one
    // test covers both.
    if (out.Commit()) return;
  }
  // Reason() and not Error(), which would put the path in the message a second time.
  throw files::FileError(path.string(), out.Reason());
}

void WriteEncoded(const std::filesystem::path& path,
                  const std::function<std::vector<uint8_t>()>& encode) {
  std::vector<uint8_t> bytes;
  try {
    // Encoding finishes before the output is opened, so a failing encoder leaves an existing
    // target untouched. Exceptions other than std::invalid_argument pass through unchanged.
    bytes = encode();
  } catch (const std::invalid_argument& fault) {
    throw files::FileError(path.string(), fault.what());
  }
  WriteFileBytes(path, bytes);
}

}  // namespace files
