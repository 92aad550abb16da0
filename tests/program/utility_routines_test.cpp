// The utility routines on a software PC of their own, without the program's sequence.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/pc/machine.h"
#include "screenutil/screen_utility.h"

namespace {

struct CopyCase {
  uint16_t count;
};

class CopyCellsCount : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyCellsCount, CopiesExactlyCountBytesForward) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  uint8_t* ram = machine.memory().Ram();
  const uint32_t from = 0xB8000 + 4000, to = 0xB8000;
  for (int i = 0; i < 4100; ++i) {
    ram[from + i] = static_cast<uint8_t>(i * 7 + 1);
    ram[to + i] = 0xEE;
  }
  const uint16_t count = GetParam().count;
  CopyCells(FarAt(0xB800, 4000), FarAt(0xB800, 0), count);
  for (int i = 0; i < count; ++i) ASSERT_EQ(ram[to + i], ram[from + i]) << "byte " << i;
  // Nothing beyond the count, the odd last byte included in the count.
  EXPECT_EQ(ram[to + count], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Counts, CopyCellsCount,
                         testing::Values(CopyCase{0}, CopyCase{1}, CopyCase{2}, CopyCase{159},
                                         CopyCase{160}, CopyCase{4000}),
                         [](const auto& p) { return "Count" + std::to_string(p.param.count); });

TEST(CopyCells, ReadsAProgramObjectThroughItsFarAddress) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  static const uint8_t cells[4] = {'G', 0x0F, 'B', 0x07};
  CopyCells(FarAddressOf(cells, sizeof cells), FarAt(0xB800, 160), 4);
  EXPECT_EQ(std::memcmp(machine.TextPage() + 160, cells, 4), 0);
}

// Overlapping ranges move as REP MOVSW; MOVSB moves them: word after word upwards, each word
// read before it is written, so a target a little above its source repeats what was copied.
struct OverlapCase {
  const char* name;
  uint16_t source, target, count;  // offsets in segment 5000h
};

class CopyCellsOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(CopyCellsOverlap, MovesWordAfterWordUpwards) {
  const OverlapCase& c = GetParam();
  pc::Machine machine(pc::Config{});
  machine.Attach();
  uint8_t* ram = machine.memory().Ram();
  constexpr uint32_t Base = 0x50000;
  uint8_t model[0x10000];
  for (uint32_t i = 0; i < 0x10000; ++i)
    model[i] = ram[Base + i] = static_cast<uint8_t>(i * 13 + 5);
  // The model: the instructions' own order, offsets wrapping inside the segment.
  for (uint32_t i = 0; i + 1 < c.count; i += 2) {
    const uint16_t from = static_cast<uint16_t>(c.source + i),
                   to = static_cast<uint16_t>(c.target + i);
    const uint8_t low = model[from], high = model[static_cast<uint16_t>(from + 1)];
    model[to] = low;
    model[static_cast<uint16_t>(to + 1)] = high;
  }
  if (c.count & 1)
    model[static_cast<uint16_t>(c.target + c.count - 1)] =
        model[static_cast<uint16_t>(c.source + c.count - 1)];
  CopyCells(FarAt(0x5000, c.source), FarAt(0x5000, c.target), c.count);
  for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(ram[Base + i], model[i]) << "offset " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CopyCellsOverlap,
    testing::Values(OverlapCase{"Apart", 0x1000, 0x2000, 400},
                    OverlapCase{"TargetBelowByOne", 0x1001, 0x1000, 401},
                    OverlapCase{"TargetBelowByAWord", 0x1002, 0x1000, 400},
                    OverlapCase{"TargetBelowByARow", 0x10A0, 0x1000, 4000},
                    OverlapCase{"TargetAboveByOne", 0x1000, 0x1001, 400},
                    OverlapCase{"TargetAboveByAWord", 0x1000, 0x1002, 401},
                    OverlapCase{"TargetAboveByThree", 0x1000, 0x1003, 400},
                    OverlapCase{"TargetAboveBySeven", 0x1000, 0x1007, 301},
                    OverlapCase{"TargetAboveByARow", 0x1000, 0x10A0, 4000},
                    OverlapCase{"TargetAboveByCountLessOne", 0x1000, 0x118F, 400},
                    OverlapCase{"SameRange", 0x1000, 0x1000, 400},
                    OverlapCase{"SourceWrapsInItsSegment", 0xFF00, 0x1000, 0x300},
                    OverlapCase{"TargetWrapsInItsSegment", 0x1000, 0xFF01, 0x301},
                    OverlapCase{"BothWrapTargetAbove", 0xFFF0, 0xFFF3, 0x40}),
    [](const auto& p) { return std::string(p.param.name); });

// The guard's state is the program's module state: each case runs in a child of its own.
template <typename Body>
void InChild(Body body) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
}

FarPtr Vector1B(const pc::Machine& m) {
  return m.memory().Vector(0x1B);
}

TEST(InstallBreakGuard, ASecondCallChangesNothing) {
  InChild([] {
    pc::Machine machine(pc::Config{});
    machine.Attach();
    const FarPtr before = Vector1B(machine);
    InstallBreakGuard();
    const FarPtr guard = Vector1B(machine);
    const FarPtr saved = SavedBreakVector;
    InstallBreakGuard();
    const FarPtr after = Vector1B(machine);
    return GuardInstalled == 1 && saved.Segment == before.Segment &&
           saved.Offset == before.Offset && after.Segment == guard.Segment &&
           after.Offset == guard.Offset && SavedBreakVector.Segment == saved.Segment &&
           SavedBreakVector.Offset == saved.Offset &&
           (guard.Segment != before.Segment || guard.Offset != before.Offset);
  });
}

TEST(BreakHandler, ClearsTheBreakFlagButKeepsBitsOneToThree) {
  InChild([] {
    pc::Machine machine(pc::Config{});
    machine.Attach();
    machine.memory().Write(FarAt(0x40, 0x71), 0xFF);
    BreakHandler();
    return machine.memory().Read(FarAt(0x40, 0x71)) == 0x0E && BreakSeen == 1 &&
           machine.InterruptsEnabled();
  });
}

struct CursorCase {
  void (*routine)();
  uint16_t type;  // as the BIOS keeps it
  bool hidden;
};

class CursorRoutine : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorRoutine, SetsTheShapeAtOnce) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  GetParam().routine();
  const pc::CursorState c = machine.Cursor();
  EXPECT_EQ(c.type, GetParam().type);
  EXPECT_EQ(c.hidden, GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CursorRoutine,
                         testing::Values(CursorCase{CursorOff, 0x2607, true},
                                         CursorCase{CursorOn, 0x0506, false}),
                         [](const auto& p) { return p.param.hidden ? "Off" : "On"; });

// INT 10h AH=01h on a VGA with 16-line cells: the type is kept as given, and the CRTC gets
// the CGA cursor emulated, as the IBM VGA BIOS (and DOSBox) do it.
struct EmulationCase {
  uint16_t cx;
  uint8_t start, end;
  bool hidden;
};

class CursorEmulation : public testing::TestWithParam<EmulationCase> {};

TEST_P(CursorEmulation, DrawsTheCgaShapeOnSixteenLines) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  Registers regs{};
  regs.AX = 0x0100;
  regs.CX = GetParam().cx;
  CallInterrupt(0x10, regs);
  const pc::CursorState c = machine.Cursor();
  EXPECT_EQ(c.type, GetParam().cx);
  EXPECT_EQ(c.hidden, GetParam().hidden);
  if (!GetParam().hidden) {
    EXPECT_EQ(c.start, GetParam().start);
    EXPECT_EQ(c.end, GetParam().end);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, CursorEmulation,
    testing::Values(EmulationCase{0x0506, 13, 14, false},  // a bar near the bottom
                    EmulationCase{0x0607, 13, 14, false},  // the CGA's underline
                    EmulationCase{0x0D0E, 13, 14, false},  // already in 16-line terms
                    EmulationCase{0x0007, 0, 15, false},   // a full block stays one
                    EmulationCase{0x0407, 8, 15, false},   // a lower half block
                    EmulationCase{0x0706, 6, 15, false},   // end before start: from the end
                    EmulationCase{0x0102, 1, 2, false},    // ends above line 4: as given
                    EmulationCase{0x2607, 0, 0, true},     // bits 5-6 = 01: hidden
                    EmulationCase{0x2000, 0, 0, true}),
    [](const auto& p) { return "Cx" + std::to_string(p.param.cx); });

TEST(FlushKeyboard, EmptiesTheTypeAheadBufferAndReadsNothing) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  machine.QueueKeyByte(0, 0x1E);
  machine.QueueKeyByte(0, 0x9E);
  machine.QueueKeyByte(0, 0x30);
  CursorOff();  // a service call: the keys arrive
  ASSERT_EQ(machine.KeysPending(), 2);
  FlushKeyboard();
  EXPECT_EQ(machine.KeysPending(), 0);
  FlushKeyboard();  // nothing pending: returns at once
  EXPECT_EQ(machine.KeysPending(), 0);
}

}  // namespace
