// The console's text output at the edges of its window, and the window start-up takes from
// the BIOS data area, on a software PC of their own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"
#include "platform/runtime/runtime.h"

namespace {

struct Place {
  int row, column;
};

struct Cell {
  Place at;
  char character;
};

struct EdgeCase {
  const char* name;
  uint8_t left, top, right, bottom;  // the window
  Place start;
  std::string text;
  bool lineEnd;             // WriteLineEnd after the text
  std::vector<Cell> cells;  // what stands where afterwards
  Place end;                // the cursor afterwards
};

class ConsoleEdges : public testing::TestWithParam<EdgeCase> {};

// Every cell holds the letter of its row ('A' for row 0), so a scroll shows as letters moved.
char RowMark(int row) {
  return static_cast<char>('A' + row);
}

TEST_P(ConsoleEdges, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  const EdgeCase& c = GetParam();
  pc::Machine machine(pc::Config{});
  machine.Attach();
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      PokeWord(FarAt(ColourTextSegment, static_cast<uint16_t>((row * 80 + column) * 2)),
               MakeWord(0x07, static_cast<uint8_t>(RowMark(row))));
  WindowLeft = c.left;
  WindowTop = c.top;
  WindowRight = c.right;
  WindowBottom = c.bottom;
  TextAttr = 0x1E;
  Registers regs{};
  regs.AX = 0x0200;
  regs.DX = MakeWord(static_cast<uint8_t>(c.start.row), static_cast<uint8_t>(c.start.column));
  CallInterrupt(0x10, regs);

  WriteText(c.text.c_str());
  if (c.lineEnd) WriteLineEnd();

  for (const Cell& cell : c.cells) {
    const uint16_t word = PeekWord(
        FarAt(ColourTextSegment, static_cast<uint16_t>((cell.at.row * 80 + cell.at.column) * 2)));
    EXPECT_EQ(static_cast<char>(LowByte(word)), cell.character)
        << "row " << cell.at.row << ", column " << cell.at.column;
  }
  const pc::CursorState cursor = machine.Cursor();
  EXPECT_EQ(cursor.row, c.end.row);
  EXPECT_EQ(cursor.column, c.end.column);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ConsoleEdges,
    testing::Values(
        EdgeCase{"WrapAtTheScreensRightEdge",
                 0,
                 0,
                 79,
                 24,
                 {3, 78},
                 "abc",
                 false,
                 {{{3, 78}, 'a'}, {{3, 79}, 'b'}, {{4, 0}, 'c'}, {{4, 1}, 'E'}},
                 {4, 1}},
        EdgeCase{"WrapAtASmallWindowsRightEdge",
                 10,
                 5,
                 19,
                 9,
                 {7, 18},
                 "xyz",
                 false,
                 {{{7, 18}, 'x'}, {{7, 19}, 'y'}, {{7, 20}, 'H'}, {{8, 10}, 'z'}},
                 {8, 11}},
        // The last cell of the window: the wrap scrolls the window, and only the window.
        EdgeCase{"WrapInTheBottomRightCellScrolls",
                 10,
                 5,
                 19,
                 9,
                 {9, 19},
                 "pq",
                 false,
                 {{{8, 19}, 'p'},
                  {{9, 10}, 'q'},
                  {{9, 11}, ' '},
                  {{5, 10}, 'G'},
                  {{5, 9}, 'F'},
                  {{4, 10}, 'E'},
                  {{10, 10}, 'K'}},
                 {9, 11}},
        EdgeCase{"LineFeedOnTheBottomRowScrolls",
                 0,
                 0,
                 79,
                 24,
                 {24, 5},
                 "s\r\nt",
                 false,
                 {{{23, 5}, 's'}, {{24, 0}, 't'}, {{24, 1}, ' '}, {{0, 0}, 'B'}, {{22, 0}, 'X'}},
                 {24, 1}},
        EdgeCase{"LineEndOnTheBottomRowScrolls",
                 0,
                 0,
                 79,
                 24,
                 {24, 7},
                 "u",
                 true,
                 {{{23, 7}, 'u'}, {{24, 7}, ' '}, {{0, 0}, 'B'}},
                 {24, 0}},
        EdgeCase{"CarriageReturnGoesToTheWindowsLeftEdge",
                 10,
                 5,
                 19,
                 9,
                 {6, 15},
                 "v\rw",
                 false,
                 {{{6, 15}, 'v'}, {{6, 10}, 'w'}, {{6, 9}, 'G'}},
                 {6, 11}}),
    [](const auto& p) { return std::string(p.param.name); });

// The window start-up takes: the columns and the last row the BIOS reports (0040:004A,
// 0040:0084), 25 rows where the BIOS keeps no row count (0 there, as before the EGA).
struct BiosWindowCase {
  const char* name;
  uint16_t columns;
  uint8_t lastRow;
  uint8_t right, bottom;
};

class StartUpWindow : public testing::TestWithParam<BiosWindowCase> {};

TEST_P(StartUpWindow, IsTheScreenTheBiosReports) {
  const BiosWindowCase c = GetParam();
  // The program's module state is fresh once a process: each case runs in a child.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pc::Machine machine(pc::Config{});
    machine.memory().WriteWord(BdaAt(BdaColumns), c.columns);
    machine.memory().Write(BdaAt(BdaLastRow), c.lastRow);
    // The first wait is the band's first frame, long after start-up.
    pc::VirtualClockHost host(pc::VirtualClockHost::NoLimit,
                              [](pc::Machine&, uint32_t) { pc::VirtualClockHost::Stop(); });
    const std::optional<int> code = host.Run(machine, RunProcess);
    const bool ok = !code && WindowLeft == 0 && WindowTop == 0 && WindowRight == c.right &&
                    WindowBottom == c.bottom;
    if (!ok)
      std::fprintf(stderr, "window %d,%d-%d,%d\n", WindowLeft, WindowTop, WindowRight,
                   WindowBottom);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Bios, StartUpWindow,
                         testing::Values(BiosWindowCase{"EightyByTwentyFive", 80, 24, 79, 24},
                                         BiosWindowCase{"NoRowCount", 80, 0, 79, 24},
                                         BiosWindowCase{"FiftyRows", 80, 49, 79, 49},
                                         BiosWindowCase{"HundredThirtyTwoColumns", 132, 42, 131,
                                                        42}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
