/*
 * Writes a file under a temporary name and puts it in place with a rename. Open creates the
 * temporary file, Write appends, WriteAt patches, and Commit or Abandon ends the work. The first
 * error is kept in `errno_`; later writes then do nothing, so a caller can write on and learn the
 * outcome from Commit.
 */
#include "hosts/record/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace record {

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::Fail(int error) {
  // The first cause wins, and an error of 0 becomes EIO so that Failed() still turns true.
  if (errno_ == 0) errno_ = error != 0 ? error : EIO;
}

std::string OutputFile::Error() const {
  return path_ + ": " + std::strerror(errno_ != 0 ? errno_ : EIO);
}

bool OutputFile::Open(const std::string& path) {
  Abandon();
  path_ = path;
  errno_ = 0;
  position_ = 0;
  const size_t slash = path.rfind('/');
  // "out/a.png" splits into "out/" and "a.png", giving the pattern "out/.a.png.XXXXXX"; a path
  // ending in a slash has no name and is refused.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    Fail(EISDIR);
    return false;
  }
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) {
    Fail(errno);
    return false;
  }
  temp_ = buffer.data();
  // mkstemp makes the file private; the result gets the mode any new file would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    Fail(errno);
    close(fd);
    Abandon();
    return false;
  }
  return true;
}

void OutputFile::Write(const void* data, size_t size) {
  if (file_ == nullptr || Failed() || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno);
  position_ += size;
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (file_ == nullptr || Failed()) return;
  // `position_` is left alone because patched bytes do not lengthen the file; the seek to the end
  // below lets the next Write append again.
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    Fail(errno);
    return;
  }
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno);
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_END) != 0) Fail(errno);
}

bool OutputFile::Commit() {
  if (file_ == nullptr) {
    Fail(EBADF);
    return false;
  }
  if (!Failed() && std::fflush(file_) != 0) Fail(errno);
  // EINVAL means that the target cannot be synced, which is not a write failure.
  if (!Failed() && fsync(fileno(file_)) != 0 && errno != EINVAL) Fail(errno);
  // fclose gives up the stream even when it fails, so the pointer is cleared either way.
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
  if (!Failed() && std::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
  if (Failed()) {
    Abandon();
    return false;
  }
  // With no temporary name left, the destructor's Abandon removes nothing.
  temp_.clear();
  return true;
}

void OutputFile::Abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace record
