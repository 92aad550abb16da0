// glowbug-trace: the program on the software PC with a virtual clock, every service call and
// frame printed as JSON Lines on standard output; its exit code is the program's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "hosts/trace/trace_options.h"
#include "hosts/trace/trace_tap.h"
#include "platform/pc/input_script.h"
#include "platform/pc/machine.h"
#include "tools/files/standard_output.h"

namespace {

struct LimitReached {};

// Virtual time, with a stop at the limit.
class LimitedHost final : public pc::Host {
 public:
  explicit LimitedHost(uint64_t limitUs) : limitUs_(limitUs) {}
  void WaitUntil(pc::Machine& machine, uint64_t us) override {
    if (us > limitUs_) {
      machine.clock().SleepUntil(limitUs_);
      throw LimitReached{};
    }
    machine.clock().SleepUntil(us);
  }

 private:
  uint64_t limitUs_;
};

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-trace");
  trace::Options options;
  std::string error;
  if (!trace::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "glowbug-trace: %s\n%s", error.c_str(), trace::Usage);
    return 2;
  }
  if (options.help) {
    std::fputs(trace::Usage, stdout);
    return 0;
  }

  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  pc::Machine machine(options.config);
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
  tap.RecordStartVectors(machine);
  LimitedHost host(options.limitMs * 1000);
  machine.SetTap(&tap);
  machine.SetHost(&host);

  int code = 0;
  try {
    code = machine.Run();
  } catch (const LimitReached&) {
    tap.Limit(machine);
    code = 124;
  } catch (const std::exception& fault) {
    std::fflush(stdout);
    std::fprintf(stderr, "glowbug-trace: the machine stopped: %s\n", fault.what());
    code = 70;
  }
  std::fflush(stdout);
  return code;
}
