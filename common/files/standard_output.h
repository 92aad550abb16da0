// Standard output that fails loudly. Everything a tool prints is buffered; a full disk, a
// closed pipe's EPIPE or /dev/full shows only when the buffer goes out, often at exit, where
// the C library drops the error. Checked at exit, a lost write turns into one line on
// standard error and exit status 1.
#pragma once

namespace files {

// Registers the check (an atexit handler) for the program named `program`.
void CheckStandardOutputAtExit(const char* program);

// A write to standard output failed with `error` (an errno) and the rest would be lost too:
// the one line, and exit status 1 at once.
[[noreturn]] void StandardOutputLost(int error);

}  // namespace files
