/*
 * Queues output for one socket as pieces, each either owned text or a pointer to a shared string,
 * and sends them in order. head_ and offset_ mark how far the socket has got, and SendTo moves
 * them on after each write, so a later call resumes mid-piece.
 */
#include "hosts/terminal/serve/wire_queue.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

namespace serve {

namespace {

// Pieces given to one sendmsg: a frame is a few.
constexpr size_t MostPieces = 64;

}  // namespace

void WireQueue::Add(std::string_view own) {
  if (own.empty()) return;
  // Text joins the last piece if that is owned, even one partly sent, since offset_ still holds.
  if (empty() || pieces_.back().shared != nullptr) {
    pieces_.push_back(Piece{nullptr, {}});
    waiting_ += sizeof(Piece);
  }
  pieces_.back().own += own;
  waiting_ += own.size();
}

void WireQueue::Share(const std::string& bytes) {
  if (bytes.empty()) return;
  // Only the address is kept, so the string must not change until sent.
  pieces_.push_back(Piece{&bytes, {}});
  waiting_ += sizeof(Piece) + bytes.size();
}

void WireQueue::clear() {
  pieces_.clear();
  head_ = offset_ = waiting_ = 0;
  // What a whole screen needed is kept by no viewer between frames.
  if (pieces_.capacity() > 8) pieces_.shrink_to_fit();
}

WireQueue::Sent WireQueue::SendTo(int fd) {
  for (;;) {
    iovec parts[MostPieces];
    size_t count = 0;
    for (size_t i = head_; i < pieces_.size() && count < MostPieces; ++i) {
      const std::string& b = pieces_[i].bytes();
      const size_t skip = i == head_ ? offset_ : 0;
      if (b.size() <= skip) continue;
      parts[count].iov_base = const_cast<char*>(b.data() + skip);
      parts[count].iov_len = b.size() - skip;
      ++count;
    }
    if (count == 0) {
      clear();
      return Sent::All;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    // MSG_NOSIGNAL makes a closed peer an error here, not a SIGPIPE that ends the process.
    const ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return Sent::Some;
    if (n < 0) {
      clear();
      return Sent::Gone;
    }
    auto left = static_cast<size_t>(n);
    while (left > 0 && head_ < pieces_.size()) {
      const Piece& p = pieces_[head_];
      const size_t rest = p.bytes().size() - offset_;
      // With pieces of 100 and 50 bytes and offset_ 30, a write of 90 finishes the first (70) and
      // leaves offset_ at 20 in the second.
      if (left < rest) {
        offset_ += left;
        break;
      }
      left -= rest;
      waiting_ -= sizeof(Piece) + p.bytes().size();
      ++head_;
      offset_ = 0;
    }
    if (head_ == pieces_.size()) {
      clear();
      return Sent::All;
    }
    // Sent pieces are forgotten once they are many.
    if (head_ >= MostPieces) {
      // offset_ stays, as the piece it belongs to becomes the first.
      pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
}

}  // namespace serve
