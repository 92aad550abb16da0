// The recording as a video through Debian's libavcodec and libavformat: H.264 (libx264) in
// MP4, or VP9 (libvpx) in WebM. Variable frame rate on a 1/1000 s time base: each frame is
// stamped at its start in milliseconds and lasts its own delay, so the band's 28 ms frames
// and the wipe's 10 ms steps are all kept exactly. (A constant rate that both divide, 500
// frames a second at 2 ms, would repeat every band frame 14 times for the same picture.)
// The last packet carries its duration, so the stream lasts exactly the show. The chroma is
// kept at every dot (4:4:4: H.264's High 4:4:4 Predictive profile, VP9's profile 1), so that
// a one-dot edge between two colours keeps both, and the index comes before the pictures
// (MP4's moov, WebM's Cues), so that a player starts before it has the whole file.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "common/files/output_file.h"
#include "hosts/record/frame_timing.h"
#include "render/palette.h"

struct AVCodecContext;
struct AVDictionary;
struct AVIOContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace record {

class VideoEncoder final : public FrameEncoder {
 public:
  enum class Codec { H264, Vp9 };
  // `width` and `height` even (the codecs' own rule).
  VideoEncoder(files::OutputFile& out, int width, int height, const render::Palette& palette,
               Codec codec);
  ~VideoEncoder() override;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  // `delay` in milliseconds.
  void Write(const Image& image, uint32_t delay) override;
  void Finish() override;
  uint32_t MaxDelay() const override { return 0xFFFFFFFFu; }

 private:
  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  // The muxer's second pass, moving the pictures to put the index in front, reads the file
  // back: these open and close a reader of what was written.
  static int OpenReader(AVFormatContext* format, AVIOContext** reader, const char* url, int flags,
                        AVDictionary** options);
  static int CloseReader(AVFormatContext* format, AVIOContext* reader);
  static int ReadPacket(void* opaque, uint8_t* data, int size);
  static int64_t SeekReader(void* opaque, int64_t offset, int whence);
  void Send(AVFrame* frame);
  files::OutputFile& out_;
  uint64_t position_ = 0;      // where libavformat writes next
  uint64_t readPosition_ = 0;  // where its reader reads next
  const render::Palette& palette_;
  int width_, height_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  std::vector<uint8_t> rgb_;
  std::map<int64_t, int64_t> durations_;  // a frame's start to its length, ms
  int64_t pts_ = 0;
  bool finished_ = false;
};

}  // namespace record
