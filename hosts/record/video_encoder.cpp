/*
 * Encodes indexed pictures as video and muxes them into the output file through I/O callbacks. The
 * constructor opens the encoder, then the I/O context, then writes the container header. Each
 * picture is converted to RGB and on to YUV, stamped with the running time and sent to the
 * encoder, whose finished packets go to the muxer; a map keyed by time stamp carries each delay
 * across. Finish drains the encoder and writes the trailer, and the muxer can then read the file
 * back through a second set of callbacks. Writing and reading keep separate positions in the one
 * file.
 */
#include "hosts/record/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <stdexcept>
#include <string>

namespace record {
namespace {

constexpr AVRational Millisecond{1, 1000};
constexpr int IoBufferBytes = 1 << 16;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg reports failure as a negative number; zero and positive results pass.
void Check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string(what) + ": " + AvError(result));
}

}  // namespace

// Appends only while position_ is at the file's end. After 5000 bytes, a seek to 40 and a write of
// 4 bytes patch bytes 40 to 43 and leave position_ at 44; appending resumes once the muxer seeks
// back to 5000.
int VideoEncoder::WritePacket(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<VideoEncoder*>(opaque);
  // The MP4 muxer goes back to patch sizes; everything else is appended.
  if (self->position_ == self->out_.Position()) {
    self->out_.Write(data, static_cast<size_t>(size));
  } else {
    self->out_.WriteAt(self->position_, data, static_cast<size_t>(size));
  }
  self->position_ += static_cast<uint64_t>(size);
  return size;
}

int64_t VideoEncoder::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<VideoEncoder*>(opaque);
  const int64_t end = static_cast<int64_t>(self->out_.Position());
  // A question about the size, not a move: position_ stays.
  if (whence == AVSEEK_SIZE) return end;
  // SEEK_SET needs no case, as the offset is already the target. AVSEEK_FORCE is only a flag on
  // top of `whence`, so it is masked off before comparing. With 5000 bytes written, -100 from
  // SEEK_END gives 4900.
  int64_t to = offset;
  if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) to += static_cast<int64_t>(self->position_);
  if ((whence & ~AVSEEK_FORCE) == SEEK_END) to += end;
  // Only places already written: OutputFile writes a file whole, front to back.
  if (to < 0 || to > end) return AVERROR(EINVAL);
  self->position_ = static_cast<uint64_t>(to);
  return to;
}

int VideoEncoder::OpenReader(AVFormatContext* format, AVIOContext** reader, const char*, int flags,
                             AVDictionary**) {
  // The muxer may open the output again only to read; writing goes through format_->pb alone.
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EINVAL);
  auto* self = static_cast<VideoEncoder*>(format->opaque);
  auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferBytes));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  // Each reader starts at the front, and all share this one position, so two open at once would
  // disturb each other.
  self->readPosition_ = 0;
  *reader = avio_alloc_context(buffer, IoBufferBytes, 0, self, &VideoEncoder::ReadPacket, nullptr,
                               &VideoEncoder::SeekReader);
  if (*reader == nullptr) {
    // The context would have taken over the buffer; without one it must be freed here.
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  return 0;
}

int VideoEncoder::CloseReader(AVFormatContext*, AVIOContext* reader) {
  if (reader == nullptr) return 0;
  // avio_context_free leaves the buffer alone. It is taken from the context because libavformat
  // may have replaced the one first allocated.
  av_freep(&reader->buffer);
  avio_context_free(&reader);
  return 0;
}

int VideoEncoder::ReadPacket(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<VideoEncoder*>(opaque);
  const size_t got = self->out_.ReadAt(self->readPosition_, data, static_cast<size_t>(size));
  // Nothing read means either the end or a failed file, and libavformat must be told which.
  if (got == 0) return self->out_.Failed() ? AVERROR(EIO) : AVERROR_EOF;
  self->readPosition_ += got;
  return static_cast<int>(got);
}

// The same rules as Seek, but on readPosition_, so that reading back does not move the place where
// the muxer writes.
int64_t VideoEncoder::SeekReader(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<VideoEncoder*>(opaque);
  const int64_t end = static_cast<int64_t>(self->out_.Position());
  if (whence == AVSEEK_SIZE) return end;
  int64_t to = offset;
  if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) to += static_cast<int64_t>(self->readPosition_);
  if ((whence & ~AVSEEK_FORCE) == SEEK_END) to += end;
  if (to < 0 || to > end) return AVERROR(EINVAL);
  self->readPosition_ = static_cast<uint64_t>(to);
  return to;
}

VideoEncoder::VideoEncoder(files::OutputFile& out, int width, int height,
                           const render::Palette& palette, Codec codec)
    : out_(out), palette_(palette), width_(width), height_(height) {
  // The encoders' own reports (x264's statistics) are not the recorder's to print.
  av_log_set_level(AV_LOG_ERROR);
  const char* container = codec == Codec::H264 ? "mp4" : "webm";
  const char* encoderName = codec == Codec::H264 ? "libx264" : "libvpx-vp9";
  Check(avformat_alloc_output_context2(&format_, nullptr, container, nullptr), "container");
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
  if (encoder == nullptr)
    throw std::runtime_error(std::string("libavcodec has no ") + encoderName + " encoder");
  codec_ = avcodec_alloc_context3(encoder);
  stream_ = avformat_new_stream(format_, nullptr);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (codec_ == nullptr || stream_ == nullptr || frame_ == nullptr || packet_ == nullptr)
    throw std::runtime_error("out of memory");
  codec_->width = width;
  codec_->height = height;
  codec_->pix_fmt = AV_PIX_FMT_YUV444P;
  codec_->time_base = Millisecond;
  // A hint only; the stamps carry the real times. The band's rate: 1000/28 frames a second.
  codec_->framerate = AVRational{1000, 28};
  codec_->gop_size = 250;
  // The VGA's colours through BT.601's matrix, in the video range, said in the stream.
  codec_->colorspace = AVCOL_SPC_BT470BG;
  codec_->color_primaries = AVCOL_PRI_BT470BG;
  codec_->color_trc = AVCOL_TRC_GAMMA22;
  codec_->color_range = AVCOL_RANGE_MPEG;
  // Such containers keep the codec's headers once, at the front, and the flag must be set before
  // the encoder is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (codec == Codec::H264) {
    // High quality for sharp text; "animation" suits large flat areas.
    av_opt_set(codec_->priv_data, "preset", "medium", 0);
    av_opt_set(codec_->priv_data, "tune", "animation", 0);
    av_opt_set(codec_->priv_data, "crf", "18", 0);
    // Frames in their own order: with B-frames the MP4 track starts on a decoding delay its
    // edit list takes back, and the track no longer lasts exactly the show.
    codec_->max_b_frames = 0;
  } else {
    av_opt_set(codec_->priv_data, "crf", "24", 0);
    av_opt_set(codec_->priv_data, "deadline", "good", 0);
    // An eighth more time than cpu-used 4 takes a third off the file, at a better likeness.
    av_opt_set(codec_->priv_data, "cpu-used", "2", 0);
    av_opt_set(codec_->priv_data, "row-mt", "1", 0);
    // With libvpx, crf means constant quality only when the bit rate is 0; otherwise the rate also
    // limits it.
    codec_->bit_rate = 0;
  }
  Check(avcodec_open2(codec_, encoder, nullptr), encoderName);
  // Copied only after opening, when the encoder has filled in its headers.
  Check(avcodec_parameters_from_context(stream_->codecpar, codec_), "stream parameters");
  stream_->time_base = Millisecond;

  auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferBytes));
  format_->pb = avio_alloc_context(buffer, IoBufferBytes, 1, this, nullptr,
                                   &VideoEncoder::WritePacket, &VideoEncoder::Seek);
  if (format_->pb == nullptr) throw std::runtime_error("out of memory");
  // The same bytes every run (no random segment UID, no library version).
  format_->flags |= AVFMT_FLAG_BITEXACT;
  format_->opaque = this;
  format_->io_open = &VideoEncoder::OpenReader;
  format_->io_close2 = &VideoEncoder::CloseReader;
  AVDictionary* muxing = nullptr;
  av_dict_set(&muxing, codec == Codec::H264 ? "movflags" : "cues_to_front",
              codec == Codec::H264 ? "+faststart" : "1", 0);
  const int header = avformat_write_header(format_, &muxing);
  // The muxer takes the options it knows out of the dictionary. One left over was ignored, and the
  // index would silently end up behind the pictures. The count is taken and the dictionary freed
  // before Check can throw.
  const bool unknown = av_dict_count(muxing) != 0;
  av_dict_free(&muxing);
  Check(header, "container header");
  if (unknown) throw std::runtime_error("libavformat cannot put the index in front");

  frame_->format = AV_PIX_FMT_YUV444P;
  frame_->width = width;
  frame_->height = height;
  frame_->color_range = AVCOL_RANGE_MPEG;
  frame_->colorspace = AVCOL_SPC_BT470BG;
  Check(av_frame_get_buffer(frame_, 0), "frame");
  scale_ = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV444P,
                          SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                          nullptr);
  if (scale_ == nullptr) throw std::runtime_error("swscale: no RGB to YUV 4:4:4");
  rgb_.resize(static_cast<size_t>(width) * height * 3);
}

// Releases only: a recording dropped before Finish gets no trailer.
VideoEncoder::~VideoEncoder() {
  sws_freeContext(scale_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) {
      av_freep(&format_->pb->buffer);
      avio_context_free(&format_->pb);
    }
    avformat_free_context(format_);
  }
}

// Hands one picture to the encoder, or null to start draining it, then writes every packet that is
// ready. The encoder may hold pictures back, so a call can yield no packets or several.
void VideoEncoder::Send(AVFrame* frame) {
  Check(avcodec_send_frame(codec_, frame), "encoding");
  for (;;) {
    const int got = avcodec_receive_packet(codec_, packet_);
    // EAGAIN means it wants another picture first, EOF that it is fully drained.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
    Check(got, "encoding");
    // Each packet lasts as long as its picture, the last one too.
    const auto duration = durations_.find(packet_->pts);
    if (duration != durations_.end()) {
      packet_->duration = duration->second;
      durations_.erase(duration);
    }
    packet_->stream_index = stream_->index;
    // Writing the header may have changed the stream's time base, so milliseconds are converted
    // here. This includes the duration, which must therefore be set before this line.
    av_packet_rescale_ts(packet_, Millisecond, stream_->time_base);
    Check(av_interleaved_write_frame(format_, packet_), "writing");
  }
}

void VideoEncoder::Write(const Image& image, uint32_t delay) {
  render::ToRgb(image.pixels.data(), image.pixels.size(), palette_, rgb_.data());
  // The encoder may still refer to the last picture's buffer; this gives the frame a new one
  // instead of overwriting it.
  Check(av_frame_make_writable(frame_), "frame");
  const uint8_t* planes[1] = {rgb_.data()};
  const int strides[1] = {width_ * 3};
  sws_scale(scale_, planes, strides, 0, height_, frame_->data, frame_->linesize);
  // Delays of 28, 28 and 10 give the stamps 0, 28 and 56, and leave pts_ at 66.
  frame_->pts = pts_;
  durations_[pts_] = delay;
  pts_ += delay;
  Send(frame_);
}

void VideoEncoder::Finish() {
  if (finished_) return;
  // Set before the work, so a second call does nothing even if this one throws.
  finished_ = true;
  Send(nullptr);
  Check(av_write_trailer(format_), "container trailer");
  avio_flush(format_->pb);
}

}  // namespace record
