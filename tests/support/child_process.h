// A program run as a child process, its standard output and error read back.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  int exitCode = -1;  // 128 + the signal when it was killed
  std::string out, err;
};

// Runs argv[0] with `argv`; `fileSizeLimit` bytes (when not negative) is the largest file it
// may write, beyond which its writes fail with EFBIG.
ChildResult RunChild(const std::vector<std::string>& argv, long fileSizeLimit = -1);

// Runs argv[0] with `argv`, its standard output going to the file `outputPath` (/dev/full, say)
// rather than read back.
ChildResult RunChildWithOutputTo(const std::vector<std::string>& argv,
                                 const std::string& outputPath);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);

// A fresh empty folder under `parent`, removed with all it holds when the test process ends,
// unless a test failed: then it is kept, and its name said on standard error.
std::string MakeTempFolder(const std::string& parent, const std::string& stem);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace testing_support
