/*
 * Turns a show into one flat block of bytes and back. Writer and reader walk the same parts in the
 * same order, so a change to one needs the same change in the other and in ShowDataBytes. The
 * notes stay out of the block: a show read back has none, and shows that differ only in notes
 * compare equal.
 */
#include "common/show/show_data.h"

#include <algorithm>

namespace show {

std::vector<uint8_t> ShowData(const Show& show) {
  std::vector<uint8_t> data;
  data.reserve(ShowDataBytes);
  data.insert(data.end(), show.logo.begin(), show.logo.end());
  data.insert(data.end(), show.scrollText.begin(), show.scrollText.end());
  data.insert(data.end(), show.titleFont.begin(), show.titleFont.end());
  const auto rows = static_cast<uint16_t>(show.scrollRows);
  data.push_back(static_cast<uint8_t>(rows & 0xFF));
  data.push_back(static_cast<uint8_t>(rows >> 8));
  for (const auto& line : show.creditLines) data.insert(data.end(), line.begin(), line.end());
  data.insert(data.end(), show.look.begin(), show.look.end());
  return data;
}

bool ShowFromData(std::span<const uint8_t> data, Show& show) {
  if (data.size() != ShowDataBytes) return false;
  const uint8_t* at = data.data();
  const auto take = [&at](auto& into) {
    std::copy_n(at, into.size(), reinterpret_cast<uint8_t*>(into.data()));
    at += into.size();
  };
  // Filled apart from the caller's show, which stays as it was when a check below fails.
  Show read;
  take(read.logo);
  take(read.scrollText);
  take(read.titleFont);
  read.scrollRows = static_cast<int16_t>(at[0] | at[1] << 8);
  at += 2;
  for (auto& line : read.creditLines) take(line);
  take(read.look);
  if (!IsScrollRowCount(read.scrollRows)) return false;
  if ((read.look[0] & ~(LookPalette | LookIceColours | LookEightDots)) != 0) return false;
  for (const auto& line : read.creditLines)
    if (line.back() != 0) return false;
  show = read;
  return true;
}

bool SameData(const Show& a, const Show& b) {
  return ShowData(a) == ShowData(b);
}

}  // namespace show
