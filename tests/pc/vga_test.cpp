// The VGA's colours, blink bit and cell width as the program reaches them: the video BIOS's
// palette services (INT 10h AH=10h) and the ports of the attribute controller, the sequencer
// and the miscellaneous output register, each against what a VGA does.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace {

struct PortStep {
  bool write;
  uint16_t port;
  uint8_t value;  // written, or expected from a read
};

struct PortCase {
  const char* name;
  std::vector<PortStep> steps;
  int dots;
  bool blink;
  uint8_t misc, panning;
};

class VgaPorts : public testing::TestWithParam<PortCase> {};

TEST_P(VgaPorts, ReachTheRegistersAsAVgaDoes) {
  pc::Vga vga;
  for (const PortStep& step : GetParam().steps) {
    if (step.write) {
      EXPECT_TRUE(vga.WritePort(step.port, step.value));
    } else {
      uint8_t value = 0;
      EXPECT_TRUE(vga.ReadPort(step.port, value));
      EXPECT_EQ(value, step.value) << "port " << std::hex << step.port;
    }
  }
  EXPECT_EQ(vga.CellDots(), GetParam().dots);
  EXPECT_EQ(vga.Blinking(), GetParam().blink);
  EXPECT_EQ(vga.miscOutput, GetParam().misc);
  EXPECT_EQ(vga.pelPanning, GetParam().panning);
}

constexpr bool W = true, R = false;

INSTANTIATE_TEST_SUITE_P(
    Cases, VgaPorts,
    testing::Values(
        PortCase{"Mode3", {{R, 0x3CC, 0x67}, {W, 0x3C4, 0x01}, {R, 0x3C5, 0x00}}, 9, true, 0x67, 8},
        // The sequence that gives 8-dot cells at 25 MHz, under a synchronous reset.
        PortCase{"EightDots",
                 {{W, 0x3C4, 0x00},
                  {W, 0x3C5, 0x01},
                  {W, 0x3C4, 0x01},
                  {W, 0x3C5, 0x01},
                  {W, 0x3C2, 0x63},
                  {W, 0x3C4, 0x00},
                  {W, 0x3C5, 0x03},
                  {R, 0x3DA, 0x00},
                  {W, 0x3C0, 0x33},
                  {W, 0x3C0, 0x00},
                  {R, 0x3C5, 0x03},
                  {R, 0x3CC, 0x63}},
                 8,
                 true,
                 0x63,
                 0},
        // 3C0h takes an index, then data, in turn; a read of 3DAh makes the next an index.
        PortCase{"FlipFlop",
                 {{R, 0x3DA, 0x00},
                  {W, 0x3C0, 0x30},
                  {W, 0x3C0, 0x04},
                  {W, 0x3C0, 0x33},
                  {W, 0x3C0, 0x05},
                  {R, 0x3DA, 0x00},
                  {W, 0x3C0, 0x33},
                  {W, 0x3C0, 0x02}},
                 9,
                 false,
                 0x67,
                 2},
        // An index written twice without the read: the second byte is data for the first.
        PortCase{
            "NoReset", {{W, 0x3C0, 0x13}, {W, 0x3C0, 0x30}, {W, 0x3C0, 0x07}}, 9, true, 0x67, 0},
        // Only the sequencer's clocking mode register changes the cell width.
        PortCase{"OtherIndex", {{W, 0x3C4, 0x02}, {W, 0x3C5, 0x01}}, 9, true, 0x67, 8}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(VgaPorts, OthersAreNotTheVgas) {
  pc::Vga vga;
  uint8_t value = 0;
  EXPECT_FALSE(vga.ReadPort(0x60, value));
  EXPECT_FALSE(vga.WritePort(0x3D4, 0x0A));
}

TEST(VgaPalette, Mode3ShowsTheDefaultColoursThroughItsMap) {
  // 6 is brown through register 14h, 8 dark grey through 38h.
  const pc::Vga vga;
  const std::array<uint8_t, 48> colours = vga.TextColours();
  EXPECT_EQ(colours[18], 0x2A);
  EXPECT_EQ(colours[19], 0x15);
  EXPECT_EQ(colours[20], 0x00);
  EXPECT_EQ(colours[24], 0x15);
  EXPECT_EQ(colours[45], 0x3F);
  EXPECT_EQ(vga.dac[0x14 * 3 + 1], 0x15);
  EXPECT_EQ(vga.dac[0x3F * 3], 0x3F);
}

struct BiosCase {
  const char* name;
  uint16_t ax, bx, cx, dx;
  std::vector<uint8_t> table;  // at 2000:0000 before the call
  int reg;                     // a DAC register to look at after it
  std::array<uint8_t, 3> rgb;
  bool blink;
};

class VgaPaletteBios : public testing::TestWithParam<BiosCase> {};

TEST_P(VgaPaletteBios, SetsWhatTheRegistersSay) {
  const BiosCase& c = GetParam();
  pc::Machine m(pc::Config{});
  for (size_t i = 0; i < c.table.size(); ++i)
    m.memory().Write(FarPtr{0x2000, static_cast<uint16_t>(i)}, c.table[i]);
  Registers regs{};
  regs.AX = c.ax;
  regs.BX = c.bx;
  regs.CX = c.cx;
  regs.DX = c.dx;
  regs.ES = 0x2000;
  pc::VideoBios(m, regs);
  const size_t at = static_cast<size_t>(c.reg) * 3;
  EXPECT_EQ((std::array<uint8_t, 3>{m.vga().dac[at], m.vga().dac[at + 1], m.vga().dac[at + 2]}),
            c.rgb);
  EXPECT_EQ(m.vga().Blinking(), c.blink);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, VgaPaletteBios,
    testing::Values(
        // A block: registers 14h and 15h from the table, 6 bits of each byte.
        BiosCase{"BlockSecond",
                 0x1012,
                 0x0014,
                 2,
                 0x0000,
                 {1, 2, 3, 0xC4, 0x45, 0x06},
                 0x15,
                 {0x04, 0x05, 0x06},
                 true},
        BiosCase{"BlockFromOffset",
                 0x1012,
                 0x0038,
                 1,
                 0x0003,
                 {0, 0, 0, 9, 8, 7},
                 0x38,
                 {9, 8, 7},
                 true},
        // The last register and no further: the block stops at 255.
        BiosCase{
            "BlockAtTheEnd", 0x1012, 0x00FF, 2, 0x0000, {1, 2, 3, 4, 5, 6}, 0xFF, {1, 2, 3}, true},
        // One register: DH red, CH green, CL blue.
        BiosCase{"One", 0x1010, 0x0007, 0x0203, 0x0100, {}, 7, {1, 2, 3}, true},
        BiosCase{"BlinkOff", 0x1003, 0x0000, 0, 0, {}, 7, {0x2A, 0x2A, 0x2A}, false},
        // BL above 1 is no request.
        BiosCase{"BlinkOther", 0x1003, 0x0002, 0, 0, {}, 7, {0x2A, 0x2A, 0x2A}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(VgaPaletteBios, ReadsBackAndAModeSetPutsMode3Back) {
  pc::Machine m(pc::Config{});
  Registers regs{};
  regs.AX = 0x1010;
  regs.BX = 0x0001;
  regs.CX = 0x0A0B;
  regs.DX = 0x0C00;
  pc::VideoBios(m, regs);
  regs = Registers{};
  regs.AX = 0x1003;
  pc::VideoBios(m, regs);
  regs = Registers{};
  regs.AX = 0x1015;
  regs.BX = 0x0001;
  pc::VideoBios(m, regs);
  EXPECT_EQ(regs.DX >> 8, 0x0C);
  EXPECT_EQ(regs.CX, 0x0A0B);
  regs = Registers{};
  regs.AX = 0x1017;
  regs.BX = 0x0000;
  regs.CX = 2;
  regs.ES = 0x2000;
  pc::VideoBios(m, regs);
  EXPECT_EQ(m.memory().Read(FarPtr{0x2000, 3}), 0x0C);
  EXPECT_EQ(m.memory().Read(FarPtr{0x2000, 5}), 0x0B);
  m.vga().WritePort(0x3C4, 0x01);
  m.vga().WritePort(0x3C5, 0x01);
  regs = Registers{};
  regs.AX = 0x0003;
  pc::VideoBios(m, regs);
  EXPECT_EQ(m.vga().TextColours(), pc::Vga().TextColours());
  EXPECT_TRUE(m.vga().Blinking());
  EXPECT_EQ(m.vga().CellDots(), 9);
}

}  // namespace
