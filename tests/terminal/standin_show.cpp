// glowbug-terminal-standin: the terminal host with the band and the wipe of synthetic
// screens (the machine's program has no band yet), so that the end-to-end tests have a show
// that runs until a key: signals, stops, resizes and typed keys while it runs. The band's
// frames wait 28 ms each, the wipe's 10 ms, on the same host and machine glowbug uses; it
// ends with the credit lines on rows 0-3 and the cursor at row 5, as the program does.
#include <cstring>

#include "hosts/terminal/terminal_session.h"
#include "loader/credit_lines.h"
#include "platform/pc/machine.h"
#include "tests/terminal/synthetic_show.h"

namespace {

void Show(pc::Machine& machine, const terminal_fixtures::Page& page) {
  for (uint16_t i = 0; i < page.size(); ++i) machine.memory().Write(FarPtr{0xB800, i}, page[i]);
}

int RunStandIn(terminal::TerminalHost& host) {
  pc::Config config;
  config.clock = pc::Clock::Kind::Real;
  config.port60 = 0x9C;
  pc::Machine machine(config);
  machine.SetHost(&host);
  machine.Attach();
  host.HandOverEarlyKeys(machine);
  machine.vga().cursorDisabled = true;

  const terminal_fixtures::Page logo = terminal_fixtures::SyntheticLogo(3);
  terminal_fixtures::SyntheticBand band(logo, 5);
  terminal_fixtures::Page last{};
  do {
    last = band.Next();
    Show(machine, last);
    machine.Wait(28000);
  } while (machine.ServicePortRead(0x60) >= 0x80);
  for (const terminal_fixtures::Page& step : terminal_fixtures::WipeFrames(last)) {
    Show(machine, step);
    machine.Wait(10000);
  }
  terminal_fixtures::Page credits{};
  for (size_t i = 0; i < credits.size(); i += 2) {
    credits[i] = ' ';
    credits[i + 1] = 0x07;
  }
  for (int row = 0; row < CreditLineCount; ++row)
    for (size_t c = 0; c < std::strlen(CreditLines[row]); ++c)
      credits[static_cast<size_t>(row * 160) + 2 * c] = static_cast<uint8_t>(CreditLines[row][c]);
  Show(machine, credits);
  machine.vga().cursorLocation = 5 * 80;
  machine.vga().cursorDisabled = false;
  host.Present(machine);
  return 0;
}

}  // namespace

int main() {
  return terminal::RunInTerminal(RunStandIn);
}
