// glowbug-trace: the program on the software PC with a virtual clock, every service call and
// frame printed as JSON Lines on standard output; its exit code is the program's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_line/command_line.h"
#include "common/files/standard_output.h"
#include "common/show/show_reader.h"
#include "hosts/trace/trace_options.h"
#include "hosts/trace/trace_tap.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"

// Builds the machine from the parsed options and the loaded show, then queues the scripted inputs,
// each with its own time, before anything runs. The tap gets the title font and the start vectors
// first and is attached just before the host runs the machine. Options that don't lead to a run,
// or a show that fails to load, return before a machine exists.
int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-trace");
  trace::Options options;
  command_line::OptionParser parser = trace::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);

  show::Show show;
  if (!show::LoadShow("glowbug-trace", options.show, show)) return 1;

  // Static because stdio still uses the buffer when it flushes at exit, after main's locals are
  // gone; setvbuf must also precede the first output on the stream.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  pc::Machine machine(show::ShowConfig(show, options.config));
  for (const trace::ScriptedInput& input : options.inputs) {
    switch (input.kind) {
      case trace::ScriptedInput::Key:
        pc::QueueKeyPress(machine, input.when, input.code, input.holdMs);
        break;
      case trace::ScriptedInput::Type:
        pc::QueueTyping(machine, input.when, input.text);
        break;
      case trace::ScriptedInput::CtrlBreak:
        pc::QueueCtrlBreak(machine, input.when);
        break;
      case trace::ScriptedInput::CtrlC:
        pc::QueueCtrlC(machine, input.when);
        break;
    }
  }

  trace::TraceTap tap(stdout, options.vram);
  tap.SetTitleSet(show.titleFont.data());
  tap.RecordStartVectors(machine);
  // Milliseconds scaled by 1000: a limit of 5000 is passed as 5000000.
  pc::VirtualClockHost host(options.limitMs * 1000);
  machine.SetTap(&tap);

  int code = 0;
  try {
    const std::optional<int> exit = host.Run(machine, RunProcess);
    if (exit) {
      code = *exit;
    } else {
      // No exit code came back from the run, so the tap is told and 124 stands in for it.
      tap.Limit(machine);
      code = 124;
    }
  } catch (const trace::OutputLost& lost) {
    files::StandardOutputLost(lost.error);
  } catch (const std::exception& fault) {
    // Flushed first so that the buffered trace lines precede the message where both streams share
    // one destination.
    std::fflush(stdout);
    std::fprintf(stderr, "glowbug-trace: the machine stopped: %s\n", fault.what());
    code = pc::MachineFault;
  }
  std::fflush(stdout);
  return code;
}
