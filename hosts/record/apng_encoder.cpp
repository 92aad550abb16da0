#include "hosts/record/apng_encoder.h"

#include "common/png/palette_png.h"

namespace record {
namespace {

// fcTL's dispose and blend operations.
constexpr uint8_t DisposeNone = 0;  // the canvas stays as the frame left it
constexpr uint8_t BlendSource = 0;  // the rectangle replaces what was there

void PutAnimationControl(png::Bytes& to, uint32_t frames) {
  png::PutU32(to, frames);
  png::PutU32(to, 0);  // plays: 0 loops for ever
}

}  // namespace

ApngEncoder::ApngEncoder(files::OutputFile& out, int width, int height,
                         const render::Palette& palette)
    : out_(out), width_(width), height_(height) {
  png::AppendSignature(chunk_);
  png::AppendPaletteHeader(chunk_, width, height, 4, palette.data(), 16);
  // The frame count is known only at the end; acTL is written now and patched then.
  actlOffset_ = out_.Position() + chunk_.size();
  const size_t actl = png::BeginChunk(chunk_, "acTL");
  PutAnimationControl(chunk_, 0);
  png::EndChunk(chunk_, actl);
  WriteChunk();
}

void ApngEncoder::WriteChunk() {
  out_.Write(chunk_.data(), chunk_.size());
  chunk_.clear();
}

void ApngEncoder::WriteFrameControl(const Rect& rect, uint32_t delay) {
  const size_t fctl = png::BeginChunk(chunk_, "fcTL");
  png::PutU32(chunk_, sequence_++);
  png::PutU32(chunk_, static_cast<uint32_t>(rect.width));
  png::PutU32(chunk_, static_cast<uint32_t>(rect.height));
  png::PutU32(chunk_, static_cast<uint32_t>(rect.x));
  png::PutU32(chunk_, static_cast<uint32_t>(rect.y));
  png::PutU16(chunk_, static_cast<uint16_t>(delay));
  png::PutU16(chunk_, 1000);
  chunk_.push_back(DisposeNone);
  chunk_.push_back(BlendSource);
  png::EndChunk(chunk_, fctl);
  WriteChunk();
}

void ApngEncoder::WriteFrameData(const Image& image, const Rect& rect) {
  const bool first = frames_ == 0;
  const size_t begun = png::BeginChunk(chunk_, first ? "IDAT" : "fdAT");
  if (!first) png::PutU32(chunk_, sequence_++);
  lines_.clear();
  png::AppendLines(image.Row(rect.y) + rect.x, rect.width, rect.height, image.width,
                   png::AllColours(), lines_);
  deflater_.Deflate(lines_.data(), lines_.size(), chunk_);
  png::EndChunk(chunk_, begun);
  WriteChunk();
}

void ApngEncoder::Write(const Image& image, uint32_t delay) {
  Rect rect{0, 0, width_, height_};
  if (frames_ > 0) {
    rect = ChangedRect(previous_, image);
    // A repeated picture (a delay longer than one frame can hold) still needs a region.
    if (rect.Empty()) rect = Rect{0, 0, 1, 1};
  }
  WriteFrameControl(rect, delay);
  WriteFrameData(image, rect);
  previous_ = image;
  ++frames_;
}

void ApngEncoder::Finish() {
  png::AppendChunk(chunk_, "IEND", nullptr, 0);
  WriteChunk();
  // Patch acTL's data and CRC: 8 bytes after its length and type.
  png::Bytes actl;
  PutAnimationControl(actl, frames_);
  png::PutU32(actl, png::ChunkCrc("acTL", actl.data(), actl.size()));
  out_.WriteAt(actlOffset_ + 8, actl.data(), actl.size());
}

void WriteStillPng(files::OutputFile& out, const Image& image, const render::Palette& palette) {
  png::WritePalettePng(out, image.Row(0), image.width, image.height, image.width, palette, 1);
}

}  // namespace record
