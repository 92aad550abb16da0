// A show's own look on the software PC: its palette in the DAC and iCE colours (the blink
// off) from the start of the show, the VGA as mode 3 had it again before the ordinary set is
// loaded for the credits and at a Ctrl-C end; a show that asks for neither makes no call.
#include "loader/show_look.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/xbin.h"
#include "common/png/png_reader.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "loader/ctrl_c_exit.h"
#include "loader/font_switch.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"
#include "platform/platform.h"
#include "render/changed_rows.h"
#include "render/palette.h"
#include "render/screen_snapshot.h"
#include "tests/support/child_process.h"

namespace {

using Colours = std::array<uint8_t, 48>;

std::string ScratchFolder;

// The drawings the tests write go with the test program.
class RemoveScratch final : public testing::Environment {
 public:
  void TearDown() override {
    if (!ScratchFolder.empty()) std::filesystem::remove_all(ScratchFolder);
  }
};
[[maybe_unused]] testing::Environment* const Cleanup =
    testing::AddGlobalTestEnvironment(new RemoveScratch);

std::string Scratch() {
  if (ScratchFolder.empty())
    ScratchFolder = testing_support::MakeTempFolder(std::filesystem::temp_directory_path().string(),
                                                    "glowbug-look");
  return ScratchFolder;
}

std::string At(const std::string& name) {
  return Scratch() + "/" + name;
}

Colours Mode3Colours() {
  return pc::Vga{}.TextColours();
}

// Sixteen colours no default palette has: colour i is (i, 63 - i, 4 i mod 64).
Colours OwnColours() {
  Colours colours{};
  for (int i = 0; i < 16; ++i) {
    colours[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(i);
    colours[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(63 - i);
    colours[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>((4 * i) % 64);
  }
  return colours;
}

// An 80x25 logo of every attribute, with a palette, the non-blink flag or neither, and a
// SAUCE record's TFlags.
void WriteLogo(const std::string& path, const std::optional<Colours>& palette, bool nonBlink,
               uint8_t sauceFlags = 0) {
  artfiles::XBinImage image;
  if (sauceFlags != 0) {
    artfiles::SauceRecord sauce;
    sauce.dataType = 6;
    sauce.tInfo1 = 80;
    sauce.tInfo2 = 25;
    sauce.flags = sauceFlags;
    image.sauce = sauce;
  }
  image.width = 80;
  image.height = 25;
  image.nonBlink = nonBlink;
  image.palette = palette;
  for (int i = 0; i < 80 * 25; ++i) {
    image.cells.push_back(0xDB);
    image.cells.push_back(static_cast<uint8_t>(i & 0xFF));
  }
  artfiles::WriteXBin(path, image);
}

// The VGA's look at a moment, as the software PC holds it.
struct Look {
  Colours colours{};
  bool blink = true;
  int dots = 9;
  friend bool operator==(const Look&, const Look&) = default;
};

Look LookOf(const pc::Machine& m) {
  return Look{m.vga().TextColours(), m.vga().Blinking(), m.vga().CellDots()};
}

// What a run asked of the VGA: the palette and blink calls, the mode sets and the font loads,
// in order.
struct LookRun {
  std::vector<std::string> calls;  // "1012 bx cx" + the colours read, "1003 bl", "00 al",
                                   // "1110", "out"
  Look atBand, atEnd;
  int exitCode = -1;
};

class LookTap final : public pc::Tap {
 public:
  explicit LookTap(std::vector<std::string>& calls) : calls_(calls) {}
  void Interrupt(const pc::Machine& m, uint8_t vector, const Registers& in) override {
    if (vector != 0x10) return;
    char text[64];
    if (in.AX == 0x1012) {
      std::snprintf(text, sizeof text, "1012 %02x %d ", in.BX, in.CX);
      std::string call = text;
      for (int i = 0; i < in.CX * 3; ++i) {
        std::snprintf(text, sizeof text, "%02x",
                      m.memory().Read(FarPtr{in.ES, static_cast<uint16_t>(in.DX + i)}));
        call += text;
      }
      calls_.push_back(call);
    } else if (HighByte(in.AX) == 0x10) {
      std::snprintf(text, sizeof text, "%04x %02x", in.AX, LowByte(in.BX));
      calls_.push_back(text);
    } else if (in.AX == 0x1110) {
      calls_.push_back("1110");
    } else if (HighByte(in.AX) == 0x00) {
      std::snprintf(text, sizeof text, "00 %02x", LowByte(in.AX));
      calls_.push_back(text);
    }
  }
  void PortWrite(const pc::Machine&, uint16_t port, uint8_t value) override {
    char text[32];
    std::snprintf(text, sizeof text, "out %03x %02x", port, value);
    calls_.push_back(text);
  }

 private:
  std::vector<std::string>& calls_;
};

// The whole show in a child process (a process runs the program once), a key after the
// band's tenth frame.
LookRun PlayShow(const command_line::ShowFiles& files) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string out;
    try {
      LookRun run;
      const show::Show show = show::ReadShow(files);
      pc::Machine machine(show::ShowConfig(show));
      LookTap tap(run.calls);
      machine.SetTap(&tap);
      int frames = 0;
      pc::VirtualClockHost host(60000000ull, [&](pc::Machine& m, uint32_t us) {
        if (us != 28000) return;
        if (++frames == 1) run.atBand = LookOf(m);
        if (frames == 10) m.QueueKeyByte(m.Now() + 1000, 0x39);
      });
      const std::optional<int> code = host.Run(machine, RunProcess);
      run.atEnd = LookOf(machine);
      for (const std::string& call : run.calls) out += call + "\n";
      out += "=\n";
      for (const Look& look : {run.atBand, run.atEnd}) {
        out.append(reinterpret_cast<const char*>(look.colours.data()), 48);
        out += static_cast<char>(look.blink);
        out += static_cast<char>(look.dots);
      }
      out += static_cast<char>(code ? *code : 255);
    } catch (const std::exception& error) {
      out = std::string("!") + error.what();
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = write(ends[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string in;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) in.append(buffer, buffer + n);
  close(ends[0]);
  waitpid(child, nullptr, 0);
  LookRun run;
  if (!in.empty() && in[0] == '!') {
    ADD_FAILURE() << in.substr(1);
    return run;
  }
  const size_t split = in.find("=\n");
  if (split == std::string::npos || in.size() != split + 2 + 2 * 50 + 1) {
    ADD_FAILURE() << "the child's report is cut short";
    return run;
  }
  for (size_t at = 0; at < split;) {
    const size_t end = in.find('\n', at);
    run.calls.push_back(in.substr(at, end - at));
    at = end + 1;
  }
  size_t at = split + 2;
  for (Look* look : {&run.atBand, &run.atEnd}) {
    std::memcpy(look->colours.data(), in.data() + at, 48);
    look->blink = in[at + 48] != 0;
    look->dots = in[at + 49];
    at += 50;
  }
  run.exitCode = static_cast<uint8_t>(in[at]);
  return run;
}

std::string Hex(const uint8_t* bytes, int count) {
  std::string text;
  char pair[3];
  for (int i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// One call for DAC registers 00h-3Fh: mode 3's attribute controller sends colours 0-5 to
// registers 0-5, 6 to 14h, 7 to 07h and 8-15 to 38h-3Fh, where the colours go; the registers
// no colour reaches keep what mode 3 set in them.
std::vector<std::string> DacCalls(const Colours& colours) {
  std::array<uint8_t, 64 * 3> registers{};
  std::copy_n(pc::Vga{}.dac.begin(), registers.size(), registers.begin());
  const uint8_t reached[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (size_t i = 0; i < 16; ++i)
    std::copy_n(colours.begin() + 3 * i, 3, registers.begin() + 3 * reached[i]);
  return {"1012 00 64 " + Hex(registers.data(), 64 * 3)};
}

struct LookCase {
  const char* name;
  bool palette, nonBlink;
  uint8_t sauceFlags;
  std::vector<std::string> options;
  bool wantPalette, wantIce, wantEight;
};

// 8-dot cells at 25 MHz under a synchronous reset, the panning for 8-dot cells.
std::vector<std::string> EightDotCalls() {
  return {"out 3c4 00", "out 3c5 01", "out 3c4 01", "out 3c5 01", "out 3c2 63",
          "out 3c4 00", "out 3c5 03", "out 3c0 33", "out 3c0 00"};
}

class ShowLookRun : public testing::TestWithParam<LookCase> {};

TEST_P(ShowLookRun, SetsTheLookForTheShowAndPutsMode3BackBeforeTheCredits) {
  const LookCase& c = GetParam();
  const std::string logo = At(std::string(c.name) + ".xb");
  WriteLogo(logo, c.palette ? std::optional<Colours>(OwnColours()) : std::nullopt, c.nonBlink,
            c.sauceFlags);
  command_line::ShowFiles files;
  files.logo = logo;
  for (const std::string& option : c.options) {
    if (option == "--ice") files.bit7 = command_line::Bit7::Ice;
    if (option == "--blink") files.bit7 = command_line::Bit7::Blink;
    if (option == "--cells 8") files.cells = 8;
    if (option == "--cells 9") files.cells = 9;
  }
  const LookRun run = PlayShow(files);
  ASSERT_EQ(run.exitCode, 0);

  std::vector<std::string> want = {"1110"};
  if (c.wantPalette)
    for (const std::string& call : DacCalls(OwnColours())) want.push_back(call);
  if (c.wantIce) want.push_back("1003 00");
  if (c.wantEight)
    for (const std::string& call : EightDotCalls()) want.push_back(call);
  // One mode set that keeps video memory (AL bit 7) puts the colours, the blink and the 9-dot
  // clock back.
  if (c.wantPalette || c.wantIce || c.wantEight) want.push_back("00 83");
  want.push_back("1110");
  EXPECT_EQ(run.calls, want);

  const Look shown{c.wantPalette ? OwnColours() : Mode3Colours(), !c.wantIce, c.wantEight ? 8 : 9};
  EXPECT_EQ(run.atBand, shown);
  EXPECT_EQ(run.atEnd, (Look{Mode3Colours(), true, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ShowLookRun,
    testing::Values(LookCase{"Plain", false, false, 0, {}, false, false, false},
                    LookCase{"Palette", true, false, 0, {}, true, false, false},
                    LookCase{"IceAsDrawn", false, true, 0, {}, false, true, false},
                    // An XBIN's own header says whether it blinks, whatever its SAUCE says.
                    LookCase{"IceBySauceNotXbins", false, false, 0x01, {}, false, false, false},
                    LookCase{"IceAsked", false, false, 0, {"--ice"}, false, true, false},
                    LookCase{"IceRefused", false, true, 0, {"--blink"}, false, false, false},
                    LookCase{"EightDotsBySauce", false, false, 0x02, {}, false, false, true},
                    LookCase{"NineDotsBySauce", false, false, 0x04, {}, false, false, false},
                    LookCase{"EightDotsAsked", false, false, 0, {"--cells 8"}, false, false, true},
                    LookCase{
                        "EightDotsRefused", false, false, 0x02, {"--cells 9"}, false, false, false},
                    LookCase{"All", true, true, 0x02, {}, true, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ShowLook, AnAnsisSauceAsksForIceColours) {
  // SGR 5 on a light-grey background, 80x25, SAUCE's iCE flag set or not.
  for (const uint8_t flags : {0x00, 0x01}) {
    std::string text = "\x1b[0;5;30;47m" + std::string(80 * 25, '#');
    std::vector<uint8_t> bytes(text.begin(), text.end());
    artfiles::SauceRecord sauce;
    sauce.dataType = 1;
    sauce.fileType = 1;
    sauce.tInfo1 = 80;
    sauce.tInfo2 = 25;
    sauce.flags = flags;
    const std::vector<uint8_t> trailer =
        artfiles::SauceTrailer(sauce, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    testing_support::WriteFile(At("ice.ans"), std::string(bytes.begin(), bytes.end()));
    command_line::ShowFiles files;
    files.logo = At("ice.ans");
    EXPECT_EQ(show::ReadShow(files).look[0], flags != 0 ? LookIceColours : 0) << int{flags};
  }
}

TEST(ShowLook, PabloDrawsColoursAreThePaletteUpTo16AndTheNearestSaidOnceBeyond) {
  // A letter in each of `count` 24-bit colours, the rest of the screen blank (grey on black).
  const auto write = [](const std::string& path, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\x1b[1;" + std::to_string(i * 12) + ";0;200tx";
    testing_support::WriteFile(path, text);
  };
  write(At("fourteen.ans"), 14);
  write(At("fifteen.ans"), 15);
  command_line::ShowFiles files;
  files.logo = At("fourteen.ans");
  show::Show show = show::ReadShow(files);
  EXPECT_EQ(show.look[0], LookPalette);
  // The one line is the padding of a one-row logo; none says anything of its colours.
  const std::string nearest = ": more than 16 colours: the show has the nearest of the VGA's 16";
  for (const std::string& note : show.notes) EXPECT_EQ(note.find("colours"), std::string::npos);
  // Grey and black keep 7 and 0; the first colour, (0, 0, 200), takes the first free index.
  EXPECT_EQ(show.look[1 + 3 * 7], 0x2A);
  EXPECT_EQ(show.look[1 + 3 * 1 + 2], 200 >> 2);
  files.logo = At("fifteen.ans");
  show = show::ReadShow(files);
  EXPECT_EQ(show.look[0], 0);
  EXPECT_EQ(std::count(show.notes.begin(), show.notes.end(), At("fifteen.ans") + nearest), 1);
}

TEST(ShowLook, AnXbinOfTheDefaultColoursAsksForNoPalette) {
  const std::string logo = At("default-colours.xb");
  WriteLogo(logo, Mode3Colours(), false);
  command_line::ShowFiles files;
  files.logo = logo;
  EXPECT_EQ(show::ReadShow(files).look[0], 0);
}

TEST(ShowLook, ABannerWithOtherColoursIsShownInTheLogosAndSaidOnce) {
  WriteLogo(At("logo.xb"), OwnColours(), false);
  artfiles::XBinImage banner;
  banner.width = 100;
  banner.height = 3;
  banner.cells.assign(100 * 3 * 2, 0x1F);
  Colours other = OwnColours();
  other[0] = 63;
  banner.palette = other;
  artfiles::WriteXBin(At("banner.xb"), banner);
  command_line::ShowFiles files;
  files.logo = At("logo.xb");
  files.banner = At("banner.xb");
  const show::Show show = show::ReadShow(files);
  EXPECT_EQ(show.look[0], LookPalette);
  EXPECT_TRUE(std::equal(show.look.begin() + 1, show.look.end(), OwnColours().begin()));
  ASSERT_EQ(show.notes.size(), 1u);
  EXPECT_EQ(show.notes[0],
            At("banner.xb") + ": its palette is not the logo's; the show uses the logo's");
}

TEST(ShowLook, TravelsInTheShowsDataAndUnknownFlagsAreRefused) {
  show::Show show = show::BuiltInShow();
  show.look[0] = LookPalette | LookIceColours;
  const Colours own = OwnColours();
  std::copy(own.begin(), own.end(), show.look.begin() + 1);
  show::Show read;
  ASSERT_TRUE(show::ShowFromData(show::ShowData(show), read));
  EXPECT_EQ(read.look, show.look);
  // The program's form and back: the colours at the registers mode 3's map reads them from.
  uint8_t image[ShowLookBytes];
  const auto imageLook = show::ImageLook(show.look);
  std::copy(imageLook.begin(), imageLook.end(), image);
  EXPECT_EQ(show::LookOfImage(image), show.look);
  show.look[0] = 0x80;
  EXPECT_FALSE(show::ShowFromData(show::ShowData(show), read));
}

// A Ctrl-C end can come with the show's look in force: the prompt gets mode 3's colours and
// blink back, and the hosts' pictures follow the VGA at each step.
TEST(ShowLook, ACtrlCEndPutsMode3BackAndThePicturesFollowTheVga) {
  show::Show show = show::BuiltInShow();
  show.look[0] = LookPalette | LookIceColours;
  const Colours own = OwnColours();
  std::copy(own.begin(), own.end(), show.look.begin() + 1);
  pc::Machine machine(show::ShowConfig(show));
  machine.Attach();
  std::vector<std::string> calls;
  LookTap tap(calls);
  machine.SetTap(&tap);
  const render::ScreenSnapshot before = render::ScreenSnapshot::Of(machine);
  LoadTitleFont();
  SetShowLook();
  EXPECT_EQ(LookOf(machine), (Look{own, false, 9}));
  const render::ScreenSnapshot during = render::ScreenSnapshot::Of(machine);
  EXPECT_EQ(during.palette, render::PaletteFromDac(own.data()));
  EXPECT_FALSE(during.blink);
  EXPECT_FALSE(during.Text(render::Phases{}).blink);
  bool rows[Mode3Rows];
  render::ChangedRows(render::ScreenSnapshot::Of(machine), {}, during, {}, rows);
  EXPECT_EQ(std::count(std::begin(rows), std::end(rows), true), 0);
  render::ChangedRows(before, {}, during, {}, rows);
  EXPECT_EQ(std::count(std::begin(rows), std::end(rows), true), Mode3Rows);

  // The prompt comes back over what the screen shows, where the cursor stands: the mode set
  // that puts the look back must neither clear the one nor home the other.
  const FarPtr cell{ColourTextSegment, 2 * (12 * 80 + 34)};
  PokeWord(cell, 0x1EDB);
  Registers place{};
  place.AX = 0x0200;
  place.DX = 0x0C22;
  CallInterrupt(0x10, place);
  calls.clear();
  RestoreDisplayForPrompt();
  const std::vector<std::string> want = {"00 83", "1110"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(PeekWord(cell), 0x1EDB);
  place.AX = 0x0300;
  place.BX = 0;
  CallInterrupt(0x10, place);
  EXPECT_EQ(place.DX, 0x0C22);
  EXPECT_EQ(LookOf(machine), (Look{Mode3Colours(), true, 9}));
  EXPECT_EQ(render::ScreenSnapshot::Of(machine).palette, render::DefaultPalette());
  // Once put back, it is not put back again.
  calls.clear();
  RestoreLook();
  EXPECT_TRUE(calls.empty());
}

// The pictures of a show in its own colours, in 8-dot cells: glowbug-render's screen and
// glowbug-record's still show the logo alike, in the logo's colours while the band runs and
// in the default ones, at 9 dots, once the credits are up.
TEST(ShowLookPictures, FollowTheVgaAtEachMoment) {
  WriteLogo(At("pictures.xb"), OwnColours(), false, 0x02);
  struct Moment {
    const char* ms;
    bool show;
  } const moments[] = {{"1000", true}, {"6000", false}};
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.ms);
    const std::string rendered = At("rendered.png"), recorded = At("recorded.png");
    const auto render = testing_support::RunChild({GLOWBUG_RENDER_PATH, "--screen", moment.ms,
                                                   "--key", "2000:39", "--aspect", "dots", "--logo",
                                                   At("pictures.xb"), "-o", rendered});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const auto record = testing_support::RunChild({GLOWBUG_RECORD_PATH, "--still", moment.ms,
                                                   "--key-at", "2000", "--aspect", "dots", "--logo",
                                                   At("pictures.xb"), "-o", recorded});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    png::RgbImage a, b;
    std::string error;
    ASSERT_TRUE(png::ReadPngRgb(rendered, a, error)) << error;
    ASSERT_TRUE(png::ReadPngRgb(recorded, b, error)) << error;
    EXPECT_EQ(a.width, moment.show ? 640 : 720);
    EXPECT_EQ(a.height, 400);
    if (moment.show) {
      // The recording keeps the show's spacing throughout; the screen is the VGA's.
      ASSERT_EQ(b.width, a.width);
      ASSERT_EQ(b.rgb.size(), a.rgb.size());
      // The logo's rows: the band's frame at a moment is the render's first wait at or after
      // it and the recording's last before it.
      const size_t logoBytes = static_cast<size_t>(a.width) * 22 * 16 * 3;
      EXPECT_TRUE(std::equal(a.rgb.begin(), a.rgb.begin() + static_cast<std::ptrdiff_t>(logoBytes),
                             b.rgb.begin()));
      // The logo's first cell: a full block in colour 0 of the logo's palette, on colour 0.
      // Its 17th: colour 0x10 & 15 = 0 on 1; the 2nd: colour 1 on 0.
      const render::Palette own = render::PaletteFromDac(OwnColours().data());
      const auto dot = [&a](int x, int y) {
        const size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
        return render::Rgb{a.rgb[at], a.rgb[at + 1], a.rgb[at + 2]};
      };
      EXPECT_EQ(dot(8 + 3, 4), own[1]);
      EXPECT_EQ(dot(2 * 8 + 3, 4), own[2]);
    } else {
      // Nothing but the default colours once the default palette is back.
      for (size_t i = 0; i < a.rgb.size(); i += 3) {
        const render::Rgb c{a.rgb[i], a.rgb[i + 1], a.rgb[i + 2]};
        bool known = false;
        for (const render::Rgb& d : render::DefaultPalette()) known = known || c == d;
        ASSERT_TRUE(known) << "dot " << i / 3;
      }
    }
  }
}

}  // namespace

// A show file names the parts; the look the command line asks for goes with them.
TEST(ShowLook, TheCommandLinesLookHoldsBesideAShowFile) {
  testing_support::WriteFile(At("look.show"), "rows = 2\n");
  command_line::ShowFiles files;
  files.show = At("look.show");
  files.cells = 8;
  files.bit7 = command_line::Bit7::Ice;
  const show::Show show = show::ReadShow(files);
  EXPECT_EQ(show.scrollRows, 2);
  EXPECT_EQ(show.look[0], LookEightDots | LookIceColours);
}
