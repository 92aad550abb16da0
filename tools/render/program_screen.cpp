#include "tools/render/program_screen.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "assets/assets.h"
#include "common/artfiles/font_file.h"
#include "common/show/show_reader.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"
#include "render/screen_snapshot.h"

namespace render_tool {
Picture DrawProgramScreen(const Options& options, std::string& note) {
  // A VGA's ROM holds the ordinary shapes of code page 437, as TextFont does.
  artfiles::F16Font romFont{};
  const show::Show show = show::ReadShow(options.show);
  for (const std::string& line : show.notes) note += (note.empty() ? "" : "; ") + line;
  pc::Config config = show::ShowConfig(show);
  config.romFont = TextFont;
  if (!options.romFont.empty()) {
    romFont = artfiles::ReadF16(options.romFont);
    config.romFont = romFont.data();
  }
  pc::Machine machine(config);
  for (const KeyAt& key : options.keys)
    pc::QueueKeyPress(machine, pc::When{key.atMs, false}, key.code);
  // At the start of every wait the frame is complete; the first one at or after the moment
  // is the screen a viewer sees then.
  const uint64_t atUs = options.screenMs * 1000;
  pc::VirtualClockHost host(pc::VirtualClockHost::NoLimit, [&](pc::Machine& m, uint32_t) {
    if (m.Now() >= atUs) pc::VirtualClockHost::Stop();
  });
  try {
    if (const std::optional<int> code = host.Run(machine, RunProcess))
      note = "the program ended at " + std::to_string(machine.Now() / 1000) + " ms (exit code " +
             std::to_string(*code) + ") without a wait at or after " +
             std::to_string(options.screenMs) + " ms; this is its last screen";
  } catch (const std::exception& fault) {
    throw std::runtime_error(std::string("the machine stopped: ") + fault.what());
  }
  const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(machine);
  // The VGA's own cell width and colours.
  render::TextScreen screen =
      snapshot.Text(render::PhasesAt(machine.Now()),
                    options.show.cells == 0 ? snapshot.cellWidth : options.show.cells);
  if (options.blinkOff) screen.phases.text = false;
  Picture picture = Draw(screen);
  picture.palette = snapshot.palette;
  return picture;
}

}  // namespace render_tool
