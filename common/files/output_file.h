// A file that appears whole or not at all: written under a temporary name in the folder of
// the file it replaces (so that the rename cannot cross file systems) and renamed over it
// only when every write succeeded. Where the file system allows it the temporary file has no
// name until then (O_TMPFILE, linked into place by linkat just before the rename), so that
// even SIGKILL leaves nothing behind. Whatever fails, the temporary file goes and the target is
// left as it was; every signal whose default ends the process (SIGINT, SIGTERM, SIGPIPE, the
// faults, the real-time ones...) removes it too before it ends the process with its own
// status.
//
// What an existing target gets, the same for every tool:
//   - a symbolic link: the file it leads to is replaced, the link stays;
//   - a regular file: replaced, keeping its permission bits;
//   - a file without write permission: refused, left as it is;
//   - a folder, a device, a FIFO or a socket: refused.
// A new file gets the mode any new file would (0666 less the umask).
//
// The name "-" is standard output: the bytes are held until Commit and written there then,
// so that a failure leaves nothing half written; a terminal there is refused, since a
// picture's bytes would only garble it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace files {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with Error() set, when the target is refused or the temporary file cannot be made.
  bool Open(const std::string& path);
  void Write(const void* data, size_t size);
  // Overwrites bytes written before (a count or a checksum known only at the end), going on
  // past the end if they reach it (a muxer moving its data to put an index in front).
  void WriteAt(uint64_t offset, const void* data, size_t size);
  // Reads back bytes written before; the count read (fewer at the end).
  size_t ReadAt(uint64_t offset, void* data, size_t size);
  uint64_t Position() const { return position_; }
  // Closes and renames; false, with Error() set and nothing left behind, on any failure.
  bool Commit();
  // Drops the temporary file.
  void Abandon();

  bool Failed() const { return !reason_.empty(); }
  // "<path>: <reason>", the path as the user gave it (files::ShownName).
  std::string Error() const;
  std::string Reason() const;

 private:
  void Fail(int error);
  void Refuse(const std::string& reason);
  std::string path_;       // as given
  std::string target_;     // the file replaced: the path with its symbolic links followed
  std::string temp_;       // the temporary file's name, while it has one
  std::string stem_;       // what a temporary name begins with
  bool nameless_ = false;  // made with O_TMPFILE: a name only from just before the rename
  int slot_ = -1;          // where the signal handler finds temp_
  FILE* file_ = nullptr;
  bool toStandardOutput_ = false;
  std::vector<uint8_t> held_;  // standard output's bytes until Commit
  uint64_t position_ = 0;
  std::string reason_;
};

// True when both names lead to one existing file (symbolic and hard links included): a tool
// refuses to write over its own input.
bool SameFile(const std::string& a, const std::string& b);

// Every tool's one refusal of an output that is one of its inputs, under any name:
// "-o 'OUT' is the input 'IN': it would be replaced".
std::string OutputIsInput(const std::string& output, const std::string& input);

}  // namespace files
