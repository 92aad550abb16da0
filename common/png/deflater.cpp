/*
 * Wraps one zlib stream state that is reset rather than made anew for each stream. Deflate does a
 * whole stream in one call with room for the worst case, while Start, Add and Finish go through
 * Run, which enlarges the output as needed. Both ways use the same state, so a Deflate call in the
 * middle of a fed stream discards that stream.
 */
#include "common/png/deflater.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

namespace png {

// Held behind a pointer, since zlib's inner state points back to its z_stream, which must not
// move. The zeroed fields choose zlib's own allocator.
struct Deflater::State {
  z_stream z{};
};

Deflater::Deflater(int level, int memoryLevel) : state_(std::make_unique<State>()) {
  if (deflateInit2(&state_->z, level, Z_DEFLATED, 15, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
}

Deflater::~Deflater() {
  deflateEnd(&state_->z);
}

// Needed after Finish before the next Add: zlib takes no more input into a finished stream. Level
// and memory stay as set.
void Deflater::Start() {
  deflateReset(&state_->z);
}

size_t Deflater::Bound(size_t size) const {
  return deflateBound(&state_->z, static_cast<uLong>(size));
}

void Deflater::Deflate(const uint8_t* data, size_t size, Bytes& to) {
  z_stream& z = state_->z;
  deflateReset(&z);
  // Room for the worst case at once: one call of deflate, no second pass.
  const size_t at = to.size();
  to.resize(at + Bound(size));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = to.data() + at;
  z.avail_out = static_cast<uInt>(to.size() - at);
  const int result = deflate(&z, Z_FINISH);
  // Cuts off the unused room, also before throwing.
  to.resize(to.size() - z.avail_out);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
}

void Deflater::Add(const uint8_t* data, size_t size, Bytes& to) {
  Run(data, size, Z_NO_FLUSH, to);
}

void Deflater::Finish(Bytes& to) {
  Run(nullptr, 0, Z_FINISH, to);
}

void Deflater::Run(const uint8_t* data, size_t size, int flush, Bytes& to) {
  z_stream& z = state_->z;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  for (;;) {
    const size_t at = to.size();
    to.resize(at + 16384 + size / 2);
    // Set anew in each round, as the resize may have moved the buffer.
    z.next_out = to.data() + at;
    z.avail_out = static_cast<uInt>(to.size() - at);
    const int result = deflate(&z, flush);
    to.resize(to.size() - z.avail_out);
    if (result == Z_STREAM_END) return;
    // Z_BUF_ERROR only says that no progress was possible, as after an empty Add, and the next
    // test ends the loop.
    if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("zlib: deflate failed");
    if (z.avail_in == 0 && z.avail_out != 0) return;  // all taken in, all given out
  }
}

}  // namespace png
