// A show's own look in the terminal's text: the VGA's colours (the DAC through the attribute
// controller's map) and its blink bit, set and put back as a show does, through the text
// output of each kind of terminal (24-bit, 256 and 16 colours, the Linux console's SGR,
// CTerm) into a terminal in memory (libvterm, or the model of CTerm). Every cell shows the
// colours the rasterizer draws it in at the same moment, or the nearest the terminal has;
// with the blink off the backgrounds are bright and nothing blinks; CTerm gets the colours as
// its palette and CSI ? 33 h only for iCE colours, and its own palette and modes back at the
// end; no other terminal's palette is touched.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "assets/assets.h"
#include "common/terminal_text/colour_model.h"
#include "hosts/terminal/output/cterm/cterm_screen.h"
#include "hosts/terminal/output/text_screen.h"
#include "platform/pc/machine.h"
#include "render/rasterizer.h"
#include "render/screen_snapshot.h"
#include "tests/terminal/cterm_model.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using terminal::ColourDepth;
using terminal::Rgb;

struct LookCase {
  const char* name;
  bool ownColours;  // sixteen colours of the show's own in the DAC
  bool remapped;    // and the attribute controller pointing its colours elsewhere in it
  bool ice;         // the blink bit off
};

enum class Kind { Direct24, Palette256, Ansi16, LinuxConsole, Cterm };
struct KindCase {
  const char* name;
  Kind kind;
};

// Colours no default palette has, some near one of its colours and some between them.
std::array<uint8_t, 48> OwnColours() {
  std::array<uint8_t, 48> dac{};
  for (int i = 0; i < 16; ++i) {
    const uint8_t* near = &render::DefaultDac[3 * ((i * 7 + 3) % 16)];
    const uint8_t odd[3] = {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(63 - i * 3),
                            static_cast<uint8_t>((i * 11) % 64)};
    for (int k = 0; k < 3; ++k)
      dac[static_cast<size_t>(3 * i + k)] = i % 2 == 0 ? static_cast<uint8_t>(near[k] ^ 3) : odd[k];
  }
  return dac;
}

// The look as the program sets it: the DAC registers the palette map points at, the map
// itself, the blink bit in the attribute mode control register.
void SetLook(pc::Vga& vga, const LookCase& c) {
  const std::array<uint8_t, 48> own = OwnColours();
  for (int i = 0; i < 16; ++i) {
    if (c.remapped) vga.attributePalette[static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + i);
    const size_t reg = vga.attributePalette[static_cast<size_t>(i)] & 0x3F;
    if (c.ownColours) std::memcpy(&vga.dac[3 * reg], &own[static_cast<size_t>(3 * i)], 3);
  }
  if (c.ice) vga.attributeMode &= static_cast<uint8_t>(~0x08);
}

void FillPage(pc::Machine& machine, int shift) {
  for (uint16_t i = 0; i < 2000; ++i) {
    machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i)},
                           static_cast<uint8_t>(i + shift));
    machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i + 1)},
                           static_cast<uint8_t>(i + 3 * shift));
  }
}

// What the rasterizer draws a cell in: the colour of a dot its glyph sets and of one it
// leaves (-1 where it has none), and whether the cell changes with the blink phase.
struct Drawn {
  int fg = -1, bg = -1;
  bool blinks = false;
};

constexpr int Width = 640, Height = 400;

std::vector<Drawn> DrawnCells(const pc::Machine& machine) {
  const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(machine);
  std::vector<uint8_t> on(Width * Height), off(Width * Height);
  render::Rasterize(snapshot.Text(render::Phases{true, false}, 8), on.data(), Width);
  render::Rasterize(snapshot.Text(render::Phases{false, false}, 8), off.data(), Width);
  std::vector<Drawn> cells(2000);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      Drawn& d = cells[static_cast<size_t>(r * 80 + c)];
      const uint8_t* glyph = &snapshot.glyphs[static_cast<size_t>(
          snapshot.cells[static_cast<size_t>(2 * (r * 80 + c))] * pc::Vga::GlyphSlot)];
      for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
          const size_t dot = static_cast<size_t>((r * 16 + line) * Width + c * 8 + x);
          ((glyph[line] & (0x80 >> x)) != 0 ? d.fg : d.bg) = on[dot];
          d.blinks |= on[dot] != off[dot];
        }
      // Ink in its paper's colour shows no glyph, nor blinks: the terminal may draw either.
      if (d.fg >= 0 && d.bg >= 0 &&
          snapshot.palette[static_cast<size_t>(d.fg)] ==
              snapshot.palette[static_cast<size_t>(d.bg)])
        d.fg = -1;
    }
  return cells;
}

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Empty when libvterm's colour is `want`, or the nearest of the colours the terminal has. The
// Linux console's are the eight dark ones, and the bright foregrounds through its intensity.
std::string ColourFault(const VTermColor& c, Kind kind, Rgb want, bool background, bool bold) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "the default colour";
  if (kind == Kind::Direct24) {
    if (!VTERM_COLOR_IS_RGB(&c)) return "not 24-bit";
    return Rgb{c.rgb.red, c.rgb.green, c.rgb.blue} == want ? "" : "another colour";
  }
  if (!VTERM_COLOR_IS_INDEXED(&c)) return "not an indexed colour";
  int have = c.indexed.idx;
  // The 256-colour terminal's entries 16-255 (its first 16 are its own taste), the
  // 16-colour one's 16 as the VGA's defaults.
  const int first = kind == Kind::Palette256 ? 16 : 0;
  int last = kind == Kind::Palette256 ? 255 : 15;
  if (kind == Kind::LinuxConsole) {
    if (have > 7) return "entry " + std::to_string(have) + " beyond the console's SGR";
    if (background) last = 7;
    if (bold && !background) have |= 8;
  }
  if (have < first || have > last) return "entry " + std::to_string(have) + " out of range";
  auto rgbOf = [&](int entry) {
    return kind == Kind::Palette256 ? terminal::PaletteRgb(entry)
                                    : terminal::VgaRgb(terminal::AnsiColour(entry));
  };
  int best = 1 << 30;
  for (int entry = first; entry <= last; ++entry)
    best = std::min(best, Distance(rgbOf(entry), want));
  return Distance(rgbOf(have), want) == best ? ""
                                             : "entry " + std::to_string(have) + " not nearest";
}

std::string VtermMismatch(const terminal_fixtures::VtermScreen& screen, const pc::Machine& machine,
                          Kind kind) {
  const render::Palette palette = render::ScreenSnapshot::Of(machine).palette;
  const std::vector<Drawn> drawn = DrawnCells(machine);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const Drawn& d = drawn[static_cast<size_t>(r * 80 + c)];
      const VTermScreenCell cell = screen.Cell(r, c);
      std::string fault;
      if (d.bg >= 0) {
        const std::string f =
            ColourFault(cell.bg, kind, palette[static_cast<size_t>(d.bg)], true, false);
        if (!f.empty()) fault += " background: " + f;
      }
      if (d.fg >= 0) {
        const std::string f = ColourFault(cell.fg, kind, palette[static_cast<size_t>(d.fg)], false,
                                          cell.attrs.bold != 0);
        if (!f.empty()) fault += " foreground: " + f;
        if ((cell.attrs.blink != 0) != d.blinks) fault += d.blinks ? " no blink" : " blinks";
      }
      if (!fault.empty())
        return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + " attribute " +
               std::to_string(machine.TextPage()[2 * (r * 80 + c) + 1]) + ":" + fault;
    }
  return "";
}

std::string CtermMismatch(const terminal_fixtures::CtermModel& model, const pc::Machine& machine) {
  const render::Palette palette = render::ScreenSnapshot::Of(machine).palette;
  const std::vector<Drawn> drawn = DrawnCells(machine);
  // A colour of CTerm's: its palette entry as OSC 4 set it, or, where CTerm's own is in
  // force, the VGA colour number, which must then be the rasterizer's.
  auto fault = [&](int vga, int index) -> std::string {
    std::array<uint8_t, 3> rgb{};
    if (!model.PaletteEntry(terminal::AnsiColour(vga), rgb))
      return vga == index && palette == render::DefaultPalette() ? "" : "CTerm's own colour";
    return Rgb{rgb[0], rgb[1], rgb[2]} == palette[static_cast<size_t>(index)] ? ""
                                                                              : "another colour";
  };
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const Drawn& d = drawn[static_cast<size_t>(r * 80 + c)];
      const terminal_fixtures::CtermModel::Cell& cell = model.At(r, c);
      const bool brightBackground = model.iceColours() && cell.blink;
      std::string f;
      if (d.bg >= 0) f += fault(cell.bg | (brightBackground ? 8 : 0), d.bg);
      if (d.fg >= 0) {
        f += fault(cell.fg | (cell.bold ? 8 : 0), d.fg);
        if (!model.iceColours() && cell.blink != d.blinks) f += " blink";
      }
      if (!f.empty())
        return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + " attribute " +
               std::to_string(machine.TextPage()[2 * (r * 80 + c) + 1]) + ": " + f;
    }
  return "";
}

class LookText : public testing::TestWithParam<std::tuple<LookCase, KindCase>> {};

TEST_P(LookText, CellsShowTheRasterizersColoursAndBlinkAndTheTerminalIsLeftAsFound) {
  const LookCase& look = std::get<0>(GetParam());
  const Kind kind = std::get<1>(GetParam()).kind;
  pc::Config config;
  pc::Machine machine(config);
  machine.Attach();
  for (int g = 0; g < 256; ++g)
    std::memcpy(&machine.vga().plane2[static_cast<size_t>(g) * pc::Vga::GlyphSlot],
                TextFont + 16 * g, 16);
  const pc::Vga mode3 = machine.vga();

  terminal::EncoderTraits traits;
  traits.depth = kind == Kind::Palette256     ? ColourDepth::Palette256
                 : kind == Kind::Ansi16       ? ColourDepth::Ansi16
                 : kind == Kind::LinuxConsole ? ColourDepth::LinuxConsole
                                              : ColourDepth::Direct24;
  std::unique_ptr<terminal::ScreenOutput> output;
  if (kind == Kind::Cterm)
    output = std::make_unique<terminal::CtermScreen>(terminal::CtermLook{}, 80, 25);
  else
    output = std::make_unique<terminal::TextScreen>(traits, 80, 25);
  terminal_fixtures::VtermScreen vterm(80, 25);
  terminal_fixtures::CtermModel cterm;
  std::string all;
  auto step = [&](const char* when) {
    std::string out;
    output->Present(machine, out);
    all += out;
    if (kind == Kind::Cterm) {
      cterm.Feed(out);
      EXPECT_EQ(cterm.iceColours(), !machine.vga().Blinking()) << when;
      EXPECT_EQ(CtermMismatch(cterm, machine), "") << when;
    } else {
      vterm.Feed(out);
      EXPECT_EQ(VtermMismatch(vterm, machine, kind), "") << when;
    }
  };

  FillPage(machine, 0);
  step("in mode 3's look");
  SetLook(machine.vga(), look);
  step("the same page in the show's look");
  FillPage(machine, 37);
  step("another page in the show's look");
  // As the credits come: mode 3's colours and blink back, the page as it is.
  machine.vga().dac = mode3.dac;
  machine.vga().attributePalette = mode3.attributePalette;
  machine.vga().attributeMode = mode3.attributeMode;
  step("mode 3's look again");

  std::string out;
  output->Remove(out);
  all += out;
  if (kind == Kind::Cterm) {
    cterm.Feed(out);
    EXPECT_EQ(all.find("\x1b[?33;35h") != std::string::npos, look.ice);
    EXPECT_EQ(all.find("\x1b]4;") != std::string::npos, look.ownColours);
    for (int entry = 0; entry < 16; ++entry) {
      std::array<uint8_t, 3> rgb{};
      EXPECT_FALSE(cterm.PaletteEntry(entry, rgb)) << "entry " << entry << " not CTerm's own";
    }
    EXPECT_FALSE(cterm.iceColours());
    EXPECT_FALSE(cterm.doorway());
    EXPECT_TRUE(cterm.wrap());
    EXPECT_EQ(cterm.unknown(), 0) << cterm.firstUnknown();
  } else {
    // The terminal's own palette is never touched.
    EXPECT_EQ(all.find("\x1b]"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LookText,
    testing::Combine(testing::Values(LookCase{"own_colours", true, false, false},
                                     LookCase{"ice_colours", false, false, true},
                                     LookCase{"own_colours_remapped_and_ice", true, true, true}),
                     testing::Values(KindCase{"truecolor", Kind::Direct24},
                                     KindCase{"colours_256", Kind::Palette256},
                                     KindCase{"colours_16", Kind::Ansi16},
                                     KindCase{"linux_console", Kind::LinuxConsole},
                                     KindCase{"cterm", Kind::Cterm})),
    [](const testing::TestParamInfo<std::tuple<LookCase, KindCase>>& p) {
      return std::string(std::get<0>(p.param).name) + "_in_" + std::get<1>(p.param).name;
    });

}  // namespace
