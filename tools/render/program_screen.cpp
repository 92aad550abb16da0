#include "tools/render/program_screen.h"

#include <exception>

#include "platform/pc/input_script.h"
#include "platform/pc/machine.h"
#include "render/machine_screen.h"

namespace render_tool {
namespace {

struct Reached {};

// At the start of every wait the frame is complete; the first one at or after the moment
// is the screen a viewer sees then.
class StopAtFrame final : public pc::Host {
 public:
  explicit StopAtFrame(uint64_t atUs) : atUs_(atUs) {}
  void Frame(pc::Machine& machine, uint32_t) override {
    if (machine.Now() >= atUs_) throw Reached{};
  }

 private:
  uint64_t atUs_;
};

}  // namespace

bool DrawProgramScreen(const Options& options, Picture& picture, std::string& note,
                       std::string& error) {
  std::vector<uint8_t> romFont;
  pc::Config config;
  if (!options.romFont.empty()) {
    if (!ReadWholeFile(options.romFont, romFont, error)) return false;
    if (romFont.size() != 4096) {
      error = options.romFont + ": " + std::to_string(romFont.size()) +
              " bytes; a character set is 256 glyphs of 16 rows, 4096 bytes";
      return false;
    }
    config.romFont = romFont.data();
  }
  pc::Machine machine(config);
  for (const KeyAt& key : options.keys) pc::QueueKeyPress(machine, key.atMs, key.code);
  StopAtFrame host(options.screenMs * 1000);
  machine.SetHost(&host);
  try {
    const int code = machine.Run();
    note = "the program ended at " + std::to_string(machine.Now() / 1000) + " ms with exit code " +
           std::to_string(code) + ", before " + std::to_string(options.screenMs) +
           " ms; this is its last screen";
  } catch (const Reached&) {
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  render::TextScreen screen = render::ScreenNow(machine, options.cells);
  if (options.blinkOff) screen.phases.text = false;
  picture = Draw(screen);
  return true;
}

}  // namespace render_tool
