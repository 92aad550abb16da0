// One zlib deflate state, kept from picture to picture: making one allocates and clears some
// 256 KB, more work than compressing a strip of the picture. Each stream starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/png/png_chunks.h"

namespace png {

class Deflater {
 public:
  // zlib's level (0-9) and memory level (1-9): the hash table and the block buffer.
  Deflater(int level, int memoryLevel);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The most bytes a stream of `size` bytes can take.
  size_t Bound(size_t size) const;
  // A whole zlib stream of `size` bytes, appended to `to`.
  void Deflate(const uint8_t* data, size_t size, Bytes& to);

  // A stream fed in pieces: Start, Add as often as needed, Finish; each appends to `to`
  // what zlib has made so far.
  void Start();
  void Add(const uint8_t* data, size_t size, Bytes& to);
  void Finish(Bytes& to);

 private:
  void Run(const uint8_t* data, size_t size, int flush, Bytes& to);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace png
