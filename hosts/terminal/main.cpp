// glowbug: the show in the terminal it is started from, on the software PC with the real
// clock. It writes nothing to standard output; --help and --version answer there without
// touching the terminal. With GLOWBUG_PROBE set, a record of the frames for tests.
#include <memory>
#include <string>

#include "common/command_line/command_line.h"
#include "common/files/standard_output.h"
#include "common/show/show_reader.h"
#include "hosts/terminal/terminal_options.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/test_hooks/frame_probe.h"
#include "platform/pc/machine.h"

namespace {

// The show the options named, read before the terminal is touched.
show::Show TheShow;

int RunShow(terminal::TerminalHost& host) {
  pc::Config config = show::ShowConfig(TheShow);
  config.clock = pc::Clock::Kind::Real;
  // The program was started by typing its name and Enter at the prompt: the controller
  // holds Enter's release, which the band takes as no key.
  config.port60 = 0x9C;
  pc::Machine machine(config);
  machine.SetHost(&host);
  host.HandOverEarlyKeys(machine);
  const int code = machine.Run(RunProcess);
  // The credits come after the last wait: shown here as text, the cursor where the program
  // left it.
  host.PresentLast(machine);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<terminal::FrameProbe> probe = terminal::FrameProbe::FromEnvironment();
  terminal::Options options;
  command_line::OptionParser parser = terminal::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  // The show itself never writes standard output; only --help and --version go there.
  if (outcome != command_line::OptionParser::Outcome::Run) {
    if (outcome != command_line::OptionParser::Outcome::Refused)
      files::CheckStandardOutputAtExit("glowbug");
    return parser.Answer(outcome);
  }
  if (!show::LoadShow("glowbug", options.show, TheShow)) return 1;
  // The show's attribute bit 7 blinks, as the program's mode 3 has it: no iCE colours.
  const terminal::CtermLook look{.iceColours = false};
  if (options.door)
    return terminal::RunAsDoor(RunShow, options.dropFile, options.graphics, options.verbose, look);
  return terminal::RunInTerminal(RunShow, options.graphics, options.verbose, probe.get(), look);
}
