// vm-screen-compare: a console's screen (QEMU's screendump, PPM) against the rasterizer's
// picture of the model state glowbug wrote at the same frame (a probe "state" line).
//
//   vm-screen-compare --console framebuffer|vga STATE PPM [--glyphs F16] [--cmap HEX]
//
// framebuffer: the console's 9-dot cells in its top-left corner, the VGA's colours exact,
//   the rest of the screen black; blinking cells show a bright background there.
// vga: QEMU's own VGA, where it differs from an IBM VGA: its DAC widens 6 bits to 8 as
//   v << 2 | (v & 1) * 3 (87 and 168 where a VGA gives 85 and 170), and its ninth dot repeats
//   the eighth for B0h-BFh as well as C0h-DFh.
// Both: the cell under a visible cursor is left out, as the console draws its own cursor.
// --glyphs: the set the console holds instead of the model's plane 2 (its own font);
// --cmap: the colour map it holds instead of the VGA's (its own: 48 bytes in ANSI order).
// Prints "equal", or the count, the box and the first of the differing pixels; exit 0 or 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "render/palette.h"
#include "render/rasterizer.h"

namespace {

struct State {
  std::vector<uint8_t> cells, glyphs;
  int row = 0, column = 0;
  bool hidden = true;
  uint64_t modelUs = 0;
};

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

bool ReadState(const char* path, State& s) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "cells") s.cells = FromHex(value);
    if (key == "glyphs") s.glyphs = FromHex(value);
    if (key == "model_us") s.modelUs = std::stoull(value);
    if (key == "cursor") {
      int start = 0, end = 0, hidden = 1;
      std::sscanf(value.c_str(), "%d,%d,%d,%d,%d", &s.row, &s.column, &start, &end, &hidden);
      s.hidden = hidden != 0;
    }
  }
  return s.cells.size() == 4000 && s.glyphs.size() == 4096;
}

bool ReadPpm(const char* path, int& width, int& height, std::vector<uint8_t>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<size_t>(in.gcount()) == rgb.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::string console, glyphFile, cmap;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0 && i + 1 < argc) {
      console = argv[++i];
    } else if (std::strcmp(argv[i], "--cmap") == 0 && i + 1 < argc) {
      cmap = argv[++i];
    } else if (std::strcmp(argv[i], "--glyphs") == 0 && i + 1 < argc) {
      glyphFile = argv[++i];
    } else {
      files.push_back(argv[i]);
    }
  }
  const bool vga = console == "vga";
  if ((console != "vga" && console != "framebuffer") || files.size() != 2) {
    std::fputs(
        "usage: vm-screen-compare --console framebuffer|vga STATE PPM [--glyphs F16] [--cmap "
        "HEX]\n",
        stderr);
    return 2;
  }
  State state;
  if (!ReadState(files[0], state)) {
    std::fprintf(stderr, "vm-screen-compare: %s: no state line\n", files[0]);
    return 2;
  }
  if (!glyphFile.empty()) {
    std::ifstream in(glyphFile, std::ios::binary);
    state.glyphs.assign(std::istreambuf_iterator<char>(in), {});
    if (state.glyphs.size() != 4096) {
      std::fprintf(stderr, "vm-screen-compare: %s: not a 4096-byte .f16\n", glyphFile.c_str());
      return 2;
    }
  }
  int width = 0, height = 0;
  std::vector<uint8_t> shot;
  if (!ReadPpm(files[1], width, height, shot)) {
    std::fprintf(stderr, "vm-screen-compare: %s: not a P6 picture\n", files[1]);
    return 2;
  }

  render::TextScreen screen;
  screen.cells = state.cells.data();
  screen.font = render::Glyphs{state.glyphs.data(), 16};
  screen.cursor.hidden = true;
  screen.cellWidth = 9;
  // A framebuffer console has no blinking: attribute bit 7 is a bright background there.
  screen.blink = vga;
  screen.phases = render::PhasesAt(0);
  const int w = render::ImageWidth(screen), h = render::ImageHeight(screen);
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  render::Rasterize(screen, indices.data(), w);
  render::Palette palette = render::DefaultPalette();
  if (!cmap.empty()) {
    const std::vector<uint8_t> map = FromHex(cmap);
    if (map.size() != 48) {
      std::fputs("vm-screen-compare: a colour map is 96 hex digits\n", stderr);
      return 2;
    }
    // Entry i of the console's map is ANSI colour i: VGA colour i with red and blue swapped.
    for (int index = 0; index < 16; ++index) {
      const int ansi = (index & 8) | (index & 2) | (index & 1) << 2 | (index & 4) >> 2;
      palette[static_cast<size_t>(index)] =
          render::Rgb{map[3 * ansi], map[3 * ansi + 1], map[3 * ansi + 2]};
    }
  }
  if (vga) {
    for (int y = 0; y < h; ++y)
      for (int column = 0; column < 80; ++column) {
        const uint8_t code = state.cells[2 * ((y / 16) * 80 + column)];
        if (code >= 0xB0 && code <= 0xBF) {
          uint8_t* cell = &indices[static_cast<size_t>(y) * w + column * 9];
          cell[8] = cell[7];
        }
      }
    // The DAC holds the console's 8-bit colours as 6 bits.
    const auto widen = [](uint8_t v8) {
      const int v = v8 >> 2;
      return static_cast<uint8_t>(v << 2 | (v & 1) * 3);
    };
    for (render::Rgb& c : palette) c = render::Rgb{widen(c.r), widen(c.g), widen(c.b)};
  }
  if (vga ? (width != w || height != h) : (width < w || height < h)) {
    std::printf("the screen is %dx%d, not %s %dx%d\n", width, height, vga ? "" : "at least", w, h);
    return 1;
  }

  long differing = 0;
  int firstX = -1, firstY = -1, left = width, top = height, right = -1, bottom = -1;
  uint8_t want[3] = {0, 0, 0};
  const uint8_t* got = nullptr;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &shot[(static_cast<size_t>(y) * width + x) * 3];
      render::Rgb expected{0, 0, 0};
      if (x < w && y < h) {
        if (!state.hidden && y / 16 == state.row && x / 9 == state.column) continue;
        expected = palette[indices[static_cast<size_t>(y) * w + x] & 15];
      }
      if (p[0] == expected.r && p[1] == expected.g && p[2] == expected.b) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
        want[0] = expected.r;
        want[1] = expected.g;
        want[2] = expected.b;
        got = p;
      }
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (differing == 0) {
    std::printf("equal\n");
    return 0;
  }
  std::printf(
      "%ld pixels differ in %d,%d-%d,%d; first at %d,%d (cell %d,%d): %02x%02x%02x, not "
      "%02x%02x%02x\n",
      differing, left, top, right, bottom, firstX, firstY, firstY / 16, firstX / 9, got[0], got[1],
      got[2], want[0], want[1], want[2]);
  return 1;
}
