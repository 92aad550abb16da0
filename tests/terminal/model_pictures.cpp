/*
 * Runs the program on the software PC under a virtual clock and, at each wait, draws the machine's
 * screen and passes the picture on.
 */
#include "tests/terminal/model_pictures.h"

#include <vector>

#include "platform/pc/key_gestures.h"
#include "platform/pc/virtual_clock_host.h"
#include "render/screen_snapshot.h"

namespace terminal_fixtures {

bool ForEachModelPicture(uint64_t keyAtMs, uint64_t limitMs, const PictureAtWait& atWait) {
  pc::Config config;
  config.port60 = 0x9C;  // Enter's release, as after typing the program's name
  pc::Machine machine(config);
  // One buffer serves all the waits, so a callback that keeps a picture has to copy it.
  std::vector<uint8_t> picture(720 * 400);
  pc::VirtualClockHost host(limitMs * 1000, [&](pc::Machine& m, uint32_t waitUs) {
    const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(m);
    render::Rasterize(snapshot.Text(render::PhasesAt(m.Now())), picture.data(), 720);
    atWait(m.Now(), waitUs, picture.data());
  });
  pc::QueueKeyPress(machine, pc::When{keyAtMs}, 0x39);
  return host.Run(machine, RunProcess).has_value();
}

}  // namespace terminal_fixtures
