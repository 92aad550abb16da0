#include "common/files/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace files {
namespace {

const char* Program = "glowbug";

void CloseStandardOutput() {
  const bool earlier = std::ferror(stdout) != 0;
  // After a failed write the C library keeps what it could not write; with the error flag
  // cleared, the flush tries again and tells the reason.
  std::clearerr(stdout);
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flushError = errno;
  // The close reports what the file system kept back (NFS, a quota) until then; a standard
  // output closed from the start is no fault when nothing was written to it.
  errno = 0;
  const bool closed = std::fclose(stdout) == 0 || (flushed && !earlier && errno == EBADF);
  const int error = flushError != 0 ? flushError : errno;
  if (!earlier && flushed && closed) return;
  if (error != 0)
    std::fprintf(stderr, "%s: standard output: %s\n", Program, std::strerror(error));
  else
    std::fprintf(stderr, "%s: standard output: a write failed; what it holds is incomplete\n",
                 Program);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void StandardOutputLost(int error) {
  std::fprintf(stderr, "%s: standard output: %s\n", Program,
               std::strerror(error != 0 ? error : EIO));
  std::fflush(stderr);
  _exit(1);
}

void CheckStandardOutputAtExit(const char* program) {
  Program = program;
  std::atexit(CloseStandardOutput);
}

}  // namespace files
