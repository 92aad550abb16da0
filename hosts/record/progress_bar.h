// A bar on standard error that says how far the encoding has come, redrawn in place; silent
// when standard error is not a terminal.
#pragma once

#include <cstddef>
#include <cstdio>

namespace record {

class ProgressBar {
 public:
  ProgressBar(FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
  void Update(size_t done, size_t total);
  // Clears the line.
  void Close();

 private:
  FILE* stream_;
  bool enabled_;
  int shown_ = -1;
};

}  // namespace record
