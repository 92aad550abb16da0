// What tells a client the display refused from one that failed on its own: the first is
// started again, the second fails the test at once.
#include "tests/support/display_refusal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace {

// One client's output and the verdict wanted for it: true when the display turned the client away,
// false when the client failed by itself or wrote nothing.
struct Case {
  const char* name;
  std::string log;
  bool refused;
};

class DisplayRefusal : public testing::TestWithParam<Case> {};

TEST_P(DisplayRefusal, IsToldFromTheClientsOwnFailure) {
  EXPECT_EQ(testing_support::DisplayRefused(GetParam().log), GetParam().refused) << GetParam().log;
}

// The refusals are worded differently from client to client, so no one phrase covers them.
// DosboxNoConfig is the near miss: it shares "Can't open" with Xdotool and Xterm but goes on to
// name a file, so matching those two words alone would take it for a refusal.
INSTANTIATE_TEST_SUITE_P(
    Logs, DisplayRefusal,
    testing::Values(
        Case{"DosboxSdl",
             "DOSBox version 0.74-3\nExit to error: Can't init SDL Couldn't open X11 display",
             true},
        Case{"WindowSdl2",
             "glowbug-window: cannot open a window: x11 not available; No available video device",
             true},
        Case{"Xdotool", "Error: Can't open display: (null)\nFailed creating new xdo instance",
             true},
        Case{"Xterm", "xterm: Xt error: Can't open display: :93", true},
        Case{"Kitty", "[0.012] Failed to open display", true},
        Case{"ServerFull", "Maximum number of clients reached", true},
        Case{"ProgramFault", "glowbug-window: the machine stopped: invalid opcode at 0100:0042",
             false},
        Case{"DosboxNoConfig", "DOSBox version 0.74-3\nCONFIG: Can't open file dosbox.conf", false},
        Case{"Nothing", "", false}),
    testing_support::CaseName<Case>);

}  // namespace
