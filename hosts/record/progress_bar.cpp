/*
 * Redraws one terminal line by returning to its start, and only when the whole percentage has
 * changed.
 */
#include "hosts/record/progress_bar.h"

namespace record {

void ProgressBar::Update(size_t done, size_t total) {
  if (!enabled_ || total == 0) return;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == shown_) return;
  shown_ = percent;
  constexpr int Width = 40;
  char bar[Width + 1];
  // 50 percent fills 20 of the 40 places.
  const int filled = percent * Width / 100;
  for (int i = 0; i < Width; ++i) bar[i] = i < filled ? '#' : '.';
  bar[Width] = 0;
  std::fprintf(stream_, "\rencoding [%s] %3d%% %zu/%zu", bar, percent, done, total);
  std::fflush(stream_);
}

void ProgressBar::Close() {
  // A bar that was never drawn leaves nothing to clear.
  if (!enabled_ || shown_ < 0) return;
  std::fprintf(stream_, "\r%*s\r", 78, "");
  std::fflush(stream_);
}

}  // namespace record
