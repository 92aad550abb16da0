// What every reader of an input file throws (the art, fonts, credits, show files, the
// program's image): the file's name and what is wrong with it, in one line (the name's control
// characters escaped), so that whoever edited the file can find and fix the fault.
#pragma once

#include <stdexcept>
#include <string>

#include "common/files/shown_name.h"

namespace files {

class FileError : public std::runtime_error {
 public:
  FileError(const std::string& file, const std::string& problem)
      : std::runtime_error(files::ShownInputName(file) + ": " + files::ShownName(problem)),
        file_(file),
        problem_(problem) {}
  const std::string& file() const { return file_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_;
  std::string problem_;
};

}  // namespace files
