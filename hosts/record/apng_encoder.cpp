#include "hosts/record/apng_encoder.h"

#include <vector>

#include "hosts/record/png_chunks.h"

namespace record {
namespace {

// fcTL's dispose and blend operations.
constexpr uint8_t DisposeNone = 0;  // the canvas stays as the frame left it
constexpr uint8_t BlendSource = 0;  // the rectangle replaces what was there

std::vector<uint8_t> AnimationControl(uint32_t frames) {
  std::vector<uint8_t> data;
  png::PutU32(data, frames);
  png::PutU32(data, 0);  // plays: 0 loops for ever
  return data;
}

}  // namespace

ApngEncoder::ApngEncoder(files::OutputFile& out, int width, int height,
                         const render::Palette& palette)
    : out_(out), width_(width), height_(height) {
  png::WriteSignature(out_);
  png::WriteHeader(out_, width, height, palette);
  // The frame count is known only at the end; acTL is written now and patched then.
  actlOffset_ = out_.Position();
  const std::vector<uint8_t> actl = AnimationControl(0);
  png::WriteChunk(out_, "acTL", actl.data(), actl.size());
}

void ApngEncoder::WriteFrameControl(const Rect& rect, uint32_t delay) {
  std::vector<uint8_t> fctl;
  png::PutU32(fctl, sequence_++);
  png::PutU32(fctl, static_cast<uint32_t>(rect.width));
  png::PutU32(fctl, static_cast<uint32_t>(rect.height));
  png::PutU32(fctl, static_cast<uint32_t>(rect.x));
  png::PutU32(fctl, static_cast<uint32_t>(rect.y));
  png::PutU16(fctl, static_cast<uint16_t>(delay));
  png::PutU16(fctl, 1000);
  fctl.push_back(DisposeNone);
  fctl.push_back(BlendSource);
  png::WriteChunk(out_, "fcTL", fctl.data(), fctl.size());
}

void ApngEncoder::Write(const Image& image, uint32_t delay) {
  if (frames_ == 0) {
    const Rect whole{0, 0, width_, height_};
    WriteFrameControl(whole, delay);
    const std::vector<uint8_t> data = png::CompressedRect(image, whole);
    png::WriteChunk(out_, "IDAT", data.data(), data.size());
  } else {
    Rect rect = ChangedRect(previous_, image);
    // A repeated picture (a delay longer than one frame can hold) still needs a region.
    if (rect.Empty()) rect = Rect{0, 0, 1, 1};
    WriteFrameControl(rect, delay);
    std::vector<uint8_t> data;
    png::PutU32(data, sequence_++);
    const std::vector<uint8_t> packed = png::CompressedRect(image, rect);
    data.insert(data.end(), packed.begin(), packed.end());
    png::WriteChunk(out_, "fdAT", data.data(), data.size());
  }
  previous_ = image;
  ++frames_;
}

void ApngEncoder::Finish() {
  png::WriteChunk(out_, "IEND", nullptr, 0);
  // Patch acTL's data and CRC: 8 bytes after its length and type.
  const std::vector<uint8_t> actl = AnimationControl(frames_);
  std::vector<uint8_t> patched = actl;
  png::PutU32(patched, png::ChunkCrc("acTL", actl.data(), actl.size()));
  out_.WriteAt(actlOffset_ + 8, patched.data(), patched.size());
}

void WriteStillPng(files::OutputFile& out, const Image& image, const render::Palette& palette) {
  png::WriteSignature(out);
  png::WriteHeader(out, image.width, image.height, palette);
  const std::vector<uint8_t> data =
      png::CompressedRect(image, Rect{0, 0, image.width, image.height});
  png::WriteChunk(out, "IDAT", data.data(), data.size());
  png::WriteChunk(out, "IEND", nullptr, 0);
}

}  // namespace record
