/*
 * Turns the bytes of the picture outputs back into dots and commands, which tests then hold
 * against the picture that was sent. Sixel is read in one pass with a single index; kitty commands
 * have their chunks joined before base64 is decoded, and the caller passes that payload on to the
 * PNG reader. The sixel and PNG readers answer broken input with false, while the base64 and kitty
 * readers stop and return what they have so far.
 */
#include "tests/terminal/picture_codecs.h"

#include <png.h>

#include <cstring>

namespace terminal_fixtures {

namespace {

// Without a digit at i it leaves both i and value alone, so an omitted parameter keeps the
// caller's default. Otherwise i ends on the first character after the number.
bool ReadNumber(const std::string& s, size_t& i, int& value) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  return true;
}

}  // namespace

bool DecodeSixel(const std::string& s, SixelImage& image, size_t from) {
  size_t i = s.find("\x1bP", from);
  if (i == std::string::npos) return false;
  i += 2;
  // P1 ; P2 ; P3 q
  int params[3] = {0, 0, 0};
  for (int k = 0; k < 3 && i < s.size() && s[i] != 'q'; ++k) {
    ReadNumber(s, i, params[k]);
    if (i < s.size() && s[i] == ';') ++i;
  }
  if (i >= s.size() || s[i] != 'q') return false;
  ++i;
  image = SixelImage{};
  image.backgroundMode = params[1];
  if (i < s.size() && s[i] == '"') {
    ++i;
    int pan = 0, pad = 0;
    ReadNumber(s, i, pan);
    ++i;
    ReadNumber(s, i, pad);
    ++i;
    ReadNumber(s, i, image.width);
    ++i;
    ReadNumber(s, i, image.height);
    image.aspectNumerator = pan;
    image.aspectDenominator = pad;
  }
  // The size comes from the raster attributes alone, and dots is laid out by it, so a sixel image
  // without them is refused.
  if (image.width <= 0 || image.height <= 0) return false;
  image.dots.assign(static_cast<size_t>(image.width) * image.height, -1);
  int x = 0, band = 0, colour = 0;
  while (i < s.size()) {
    const char c = s[i];
    // The sole successful end: ESC with a backslash after it. Running out of bytes counts as
    // broken.
    if (c == '\x1b') return i + 1 < s.size() && s[i + 1] == '\\';
    if (c == '#') {
      ++i;
      if (!ReadNumber(s, i, colour)) return false;
      // A bare #n selects a register; #n;2;r;g;b also defines it, and n stays selected afterwards.
      if (i < s.size() && s[i] == ';') {
        int kind = 0, p[3] = {0, 0, 0};
        ++i;
        ReadNumber(s, i, kind);
        for (int k = 0; k < 3; ++k) {
          if (i >= s.size() || s[i] != ';') return false;
          ++i;
          ReadNumber(s, i, p[k]);
        }
        if (kind != 2) return false;
        image.percentages[colour] = {p[0], p[1], p[2]};
        // Rounds to the nearest value: 33 percent gives (8415 + 50) / 100 = 84.
        auto to8 = [](int v) { return static_cast<uint8_t>((v * 255 + 50) / 100); };
        image.registers[colour] = render::Rgb{to8(p[0]), to8(p[1]), to8(p[2])};
      }
      continue;
    }
    if (c == '$') {
      x = 0;
      ++i;
      continue;
    }
    if (c == '-') {
      x = 0;
      band += 6;
      ++i;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++i;
      if (!ReadNumber(s, i, repeat)) return false;
    }
    if (i >= s.size() || s[i] < '?' || s[i] > '~') return false;
    // Six dots in a column, the lowest bit on top: 'A' is 65 - 63 = 2, the second dot down.
    const int bits = s[i] - '?';
    for (int r = 0; r < repeat; ++r, ++x)
      for (int b = 0; b < 6; ++b)
        if ((bits & (1 << b)) != 0) {
          // Set dots alone are checked, since the last band may hang over: with 400 lines it
          // starts at 396 and has just four real lines.
          if (x >= image.width || band + b >= image.height) return false;
          image.dots[static_cast<size_t>(band + b) * image.width + x] = colour;
        }
    ++i;
  }
  return false;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      break;  // '=' ends it
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    // Bits short of a byte are dropped at the end: "TQ" is 19 and 16, 12 bits, giving 77 and four
    // bits left over.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

bool DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<render::Rgb>& dots) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // Set before PNG_IMAGE_SIZE below, which works out the buffer from the format.
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  dots.resize(rgb.size() / 3);
  for (size_t k = 0; k < dots.size(); ++k) dots[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]};
  return true;
}

std::vector<KittyCommand> KittyCommands(const std::string& bytes) {
  std::vector<KittyCommand> commands;
  std::string base64;
  bool open = false;
  for (size_t at = bytes.find("\x1b_G"); at != std::string::npos;
       at = bytes.find("\x1b_G", at + 3)) {
    const size_t end = bytes.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string body = bytes.substr(at + 3, end - at - 3);
    const size_t semicolon = body.find(';');
    const std::string control = body.substr(0, semicolon);
    const std::string data = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    std::map<std::string, std::string> keys;
    for (size_t k = 0; k < control.size();) {
      size_t comma = control.find(',', k);
      if (comma == std::string::npos) comma = control.size();
      const std::string pair = control.substr(k, comma - k);
      const size_t eq = pair.find('=');
      if (eq != std::string::npos) keys[pair.substr(0, eq)] = pair.substr(eq + 1);
      k = comma + 1;
    }
    if (!open) {
      commands.push_back(KittyCommand{});
      // Later chunks carry little but m, so the keys of the first one describe the command.
      commands.back().keys = keys;
      base64.clear();
    }
    KittyCommand& c = commands.back();
    ++c.chunks;
    if (data.size() > 4096) c.chunksWellFormed = false;
    base64 += data;
    open = keys.count("m") != 0 && keys["m"] == "1";
    // Base64 comes in groups of four characters, and a chunk with more to follow must not split
    // one.
    if (open && data.size() % 4 != 0) c.chunksWellFormed = false;
    if (!open) c.payload = DecodeBase64(base64);
  }
  return commands;
}

}  // namespace terminal_fixtures
