// The page's program: the software PC running the show for the page's script
// (page/page.js), which calls the functions exported here and answers the host's calls
// through Module.glowbugPage. One instance of the module is one process: the program's
// module state starts fresh with it, so playing again starts a new instance.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/show/show_data.h"
#include "hosts/web/page_options.h"
#include "hosts/web/web_host.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "render/picture_scale.h"

// clang-format off
EM_JS(void, page_screen_changed, (), {
  Module.glowbugPage.screenChanged();
});
EM_ASYNC_JS(double, page_wait_for_clock, (double us, double now), {
  return await Module.glowbugPage.waitForClock(us, now);
});
EM_JS(void, page_frame, (double us, double length), {
  Module.glowbugPage.frame(us, length);
});
EM_JS(void, page_started, (), {
  Module.glowbugPage.started();
});
EM_JS(int, page_show_size, (), {
  return Module.glowbugPage.showData.length;
});
EM_JS(void, page_show_copy, (unsigned char* to), {
  HEAPU8.set(Module.glowbugPage.showData, to);
});
EM_JS(void, page_ended, (int code, int stopped, const char* fault), {
  Module.glowbugPage.ended(code, stopped, UTF8ToString(fault));
});
// clang-format on

namespace {

class ScriptPage final : public web::Page {
 public:
  void ScreenChanged() override { page_screen_changed(); }
  uint64_t WaitForClock(uint64_t us, uint64_t nowUs) override {
    return static_cast<uint64_t>(
        page_wait_for_clock(static_cast<double>(us), static_cast<double>(nowUs)));
  }
};

// Tells the page of every wait of the program: its figures and tests read them.
class FrameNotes final : public pc::Tap {
 public:
  void Wait(const pc::Machine& machine, uint32_t microseconds) override {
    page_frame(static_cast<double>(machine.Now()), microseconds);
  }
};

ScriptPage ThePage;
web::WebHost* TheHost = nullptr;
char KeyCode[32];

}  // namespace

extern "C" {

// The page writes a KeyboardEvent.code here before calling glowbug_key.
EMSCRIPTEN_KEEPALIVE char* glowbug_key_code() {
  return KeyCode;
}

EMSCRIPTEN_KEEPALIVE void glowbug_key(int down, int repeat, double us) {
  KeyCode[sizeof KeyCode - 1] = 0;
  if (TheHost != nullptr) TheHost->Key(KeyCode, down != 0, repeat != 0, static_cast<uint64_t>(us));
}

// Redraws what changed at the page's time `us`: returns first row | row count << 8 (0:
// nothing changed).
EMSCRIPTEN_KEEPALIVE int glowbug_draw(double us) {
  if (TheHost == nullptr) return 0;
  const web::DrawnRows rows = TheHost->Draw(static_cast<uint64_t>(us));
  return rows.count == 0 ? 0 : rows.first | rows.count << 8;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* glowbug_pixels() {
  return TheHost == nullptr ? nullptr : TheHost->Pixels();
}

// The picture's dots a line: 720, or 640 while the VGA has 8-dot cells.
EMSCRIPTEN_KEEPALIVE int glowbug_dots() {
  return TheHost == nullptr ? Mode3PictureWidth : TheHost->Dots();
}

// The next moment the picture changes by blinking alone; negative: never.
EMSCRIPTEN_KEEPALIVE double glowbug_next_blink_change(double us) {
  if (TheHost == nullptr) return -1;
  const uint64_t next = TheHost->NextBlinkChange(static_cast<uint64_t>(us));
  return next == UINT64_MAX ? -1 : static_cast<double>(next);
}

// The picture's place in an output of width x height device pixels: x, y, w, h.
EMSCRIPTEN_KEEPALIVE const int* glowbug_fit(int width, int height) {
  static int rect[4];
  const render::PictureRect r = render::FitPicture(width, height);
  rect[0] = r.x;
  rect[1] = r.y;
  rect[2] = r.w;
  rect[3] = r.h;
  return rect;
}

}  // extern "C"

int main(int argc, char** argv) {
  web::PageOptions options;
  std::string error;
  if (!web::ParsePageOptions(argc, argv, options, error)) {
    page_ended(64, 0, error.c_str());
    return 64;
  }
  const bool paced = options.screenMs < 0;
  static web::WebHost host(ThePage, paced, paced ? -1 : options.screenMs * 1000);
  TheHost = &host;

  // The show the page carries; none, the module's own built-in one.
  show::Show show = show::BuiltInShow();
  std::vector<uint8_t> data(static_cast<size_t>(page_show_size()));
  if (!data.empty()) {
    page_show_copy(data.data());
    if (!show::ShowFromData(data, show)) {
      page_ended(65, 0, "the page's show data is damaged");
      return 65;
    }
  }
  pc::Config config = show::ShowConfig(show);
  // The VGA's own character set until the program loads one.
  config.romFont = TextFont;
  pc::Machine machine(config);
  for (const web::PageOptions::Key& key : options.keys)
    pc::QueueKeyPress(machine, pc::When{key.atMs, false}, key.code);
  FrameNotes notes;
  machine.SetTap(&notes);
  // Keys pressed while the page was loading reach the host now, at the machine's time 0.
  page_started();
  host.Attach(machine);
  int code = 0;
  bool stopped = false;
  std::string fault;
  try {
    code = machine.Run(RunProcess);
  } catch (const web::WebHost::StopReached&) {
    stopped = true;
  } catch (const std::exception& e) {
    fault = e.what();
    code = pc::MachineFault;
  }
  // A run stopped for a test keeps the blink phases of its moment, as glowbug-render draws.
  host.Detach(machine, !paced);
  page_ended(code, stopped ? 1 : 0, fault.c_str());
  return code;
}
