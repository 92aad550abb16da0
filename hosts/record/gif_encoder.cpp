/*
 * Writes pictures to an output file as GIF frames through one giflib handle. The constructor opens
 * the handle and puts out everything that comes before the frames; Write then adds one image per
 * call, and Finish closes the handle, after which Write must not be called. Between calls, frames_
 * tells whether previous_ holds a picture to compare the next one with.
 */
#include "hosts/record/gif_encoder.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace record {

// UserData is the &out_ given to EGifOpen; giflib takes a return value other than `size` as a
// failed write.
int GifEncoder::Output(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<files::OutputFile*>(gif->UserData)->Write(data, static_cast<size_t>(size));
  return size;
}

void GifEncoder::Check(int result, const char* what) {
  if (result == GIF_OK) return;
  throw std::runtime_error(std::string("giflib: ") + what + ": " +
                           GifErrorString(gif_ != nullptr ? gif_->Error : 0));
}

GifEncoder::GifEncoder(files::OutputFile& out, int width, int height,
                       const render::Palette& palette)
    : out_(out), width_(width), height_(height), line_(static_cast<size_t>(width)) {
  int error = 0;
  gif_ = EGifOpen(&out_, &GifEncoder::Output, &error);
  if (gif_ == nullptr) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
  // Must come before the screen descriptor, since that call writes the version into the file's
  // header.
  EGifSetGifVersion(gif_, true);
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  // The result is kept and checked only after the map is freed, because Check throws.
  const int put = EGifPutScreenDesc(gif_, width, height, 4, 0, map);
  GifFreeMapObject(map);
  Check(put, "screen descriptor");
  // Loop for ever: the application extension browsers read, with a count of 0.
  static const GifByteType Netscape[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType Loop[3] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop extension");
  Check(EGifPutExtensionBlock(gif_, sizeof Netscape, Netscape), "loop extension");
  Check(EGifPutExtensionBlock(gif_, sizeof Loop, Loop), "loop extension");
  Check(EGifPutExtensionTrailer(gif_), "loop extension");
}

// Closes the handle when Finish was not reached, as after an exception; the result is dropped
// because a destructor must not throw.
GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

void GifEncoder::Write(const Image& image, uint32_t delay) {
  Rect rect{0, 0, width_, height_};
  if (frames_ > 0) {
    rect = ChangedRect(previous_, image);
    // A repeated picture (a delay longer than one frame can hold) still needs an image.
    if (rect.Empty()) rect = Rect{0, 0, 1, 1};
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  // A control block applies to the image that follows it, so it goes before the descriptor.
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
        "graphic control");
  // Without a colour map of its own the image uses the global one. giflib then expects exactly
  // rect.height lines of rect.width pixels.
  Check(EGifPutImageDesc(gif_, rect.x, rect.y, rect.width, rect.height, false, nullptr),
        "image descriptor");
  for (int y = 0; y < rect.height; ++y) {
    // giflib masks the line in place, so it gets a copy.
    std::memcpy(line_.data(), image.Row(rect.y + y) + rect.x, static_cast<size_t>(rect.width));
    Check(EGifPutLine(gif_, line_.data(), rect.width), "image data");
  }
  previous_ = image;
  ++frames_;
}

void GifEncoder::Finish() {
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  // The handle is gone after the close; clearing it before the throw keeps the destructor from
  // closing it again.
  gif_ = nullptr;
  if (result != GIF_OK) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
}

}  // namespace record
