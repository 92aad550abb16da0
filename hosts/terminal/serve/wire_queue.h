// What waits to go down one socket, in order: the connection's own bytes and, without a copy,
// frames shared with other viewers (frame_track.h), which outlive every connection. Written
// with one sendmsg for as much as the socket takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

class WireQueue {
 public:
  // The connection's own bytes, copied.
  void Add(std::string_view own);
  void Share(const std::string& bytes);
  // What waits, with what keeping each piece costs, for the bound on a slow reader.
  size_t Waiting() const { return waiting_ - offset_; }
  bool empty() const { return head_ == pieces_.size(); }
  void clear();

  enum class Sent { All, Some, Gone };
  // As much as the socket takes now, without blocking.
  Sent SendTo(int fd);

 private:
  struct Piece {
    const std::string* shared;
    std::string own;
    const std::string& bytes() const { return shared != nullptr ? *shared : own; }
  };
  std::vector<Piece> pieces_;
  size_t head_ = 0;    // the first piece not all sent
  size_t offset_ = 0;  // of it, what went
  size_t waiting_ = 0;
};

}  // namespace serve
