#include "common/show/show.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/vga.h"

namespace show {

namespace {

template <size_t N>
pc::LoadedObject Loaded(const void* object, const std::array<uint8_t, N>& bytes) {
  return pc::LoadedObject{object, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

std::array<uint8_t, ShowLookBytes> ImageLook(const std::array<uint8_t, LookBytes>& look) {
  std::array<uint8_t, ShowLookBytes> image{};
  image[0] = look[0];
  if ((look[0] & LookPalette) == 0) return image;
  const pc::Vga mode3;
  std::copy_n(mode3.dac.begin(), ShowLookBytes - 1, image.begin() + 1);
  for (size_t colour = 0; colour < 16; ++colour)
    std::copy_n(look.begin() + 1 + colour * 3, 3,
                image.begin() + 1 + pc::Mode3AttributePalette[colour] * 3);
  return image;
}

std::array<uint8_t, LookBytes> LookOfImage(const uint8_t (&image)[ShowLookBytes]) {
  std::array<uint8_t, LookBytes> look{};
  look[0] = image[0];
  if ((image[0] & LookPalette) == 0) return look;
  for (size_t colour = 0; colour < 16; ++colour)
    std::copy_n(image + 1 + pc::Mode3AttributePalette[colour] * 3, 3,
                look.begin() + 1 + colour * 3);
  return look;
}

Show BuiltInShow() {
  Show show;
  std::memcpy(show.logo.data(), LogoBlock, LogoBytes);
  std::memcpy(show.scrollText.data(), ScrollTextBlock, ScrollTextBytes);
  std::memcpy(show.titleFont.data(), TitleFont, FontBytes);
  show.scrollRows = ScrollRows;
  show.look = LookOfImage(ShowLook);
  for (int i = 0; i < CreditLineCount; ++i)
    std::memcpy(show.creditLines[static_cast<size_t>(i)].data(), CreditLines[i], CreditLineBytes);
  return show;
}

std::vector<pc::LoadedObject> ProgramImage(const Show& show) {
  std::vector<pc::LoadedObject> image;
  image.push_back(Loaded(LogoBlock, show.logo));
  image.push_back(Loaded(ScrollTextBlock, show.scrollText));
  image.push_back(Loaded(TitleFont, show.titleFont));
  // The word as the program's little-endian data holds it.
  const auto rows = static_cast<uint16_t>(show.scrollRows);
  image.push_back(pc::LoadedObject{
      &ScrollRows, {static_cast<uint8_t>(rows & 0xFF), static_cast<uint8_t>(rows >> 8)}});
  pc::LoadedObject credits{CreditLines, {}};
  for (const auto& line : show.creditLines)
    credits.bytes.insert(credits.bytes.end(), line.begin(), line.end());
  image.push_back(std::move(credits));
  image.push_back(Loaded(ShowLook, ImageLook(show.look)));
  return image;
}

pc::Config ShowConfig(const Show& show, pc::Config config) {
  // An image already in `config` is replaced; its other settings pass through.
  config.image = ProgramImage(show);
  return config;
}

}  // namespace show
