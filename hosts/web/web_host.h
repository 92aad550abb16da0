// The software PC's front end in a browser page. The program's run is one blocking call, so
// every wait gives the thread back to the browser (Asyncify suspends the call stack and
// resumes it from a timer or a key event) and the page stays live while the program waits.
//
// Time: the machine runs on its virtual clock, paced by the page's clock: a wait ends when
// the page's clock reaches its deadline, and the virtual clock then moves to the deadline
// itself, so a timer's overshoot never adds up. The page's clock stands still while the tab
// is hidden, and after a stall it is moved back to the machine's time instead of letting the
// show catch up in a burst.
//
// Keys: KeyboardEvent.code through the PC keyboard's table to set-1 bytes, queued at the
// moment they come. A key the page has not seen go down (one held as the page opened, whose
// repeats arrive) sends no make code, so it ends nothing. A release reaches the port no
// sooner than two of the band's frames after its press (common/keys/key_hold.h), so that a
// quick tap is seen.
//
// The picture: the machine's screen is copied at every wait; the page asks for it on an
// animation frame when it has changed or a blink phase turns, and gets the text rows that
// changed as RGBA.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/keys/key_hold.h"
#include "common/keys/set1_keyboard.h"
#include "platform/pc/machine.h"
#include "render/screen_snapshot.h"

namespace web {

// The page's link to the host, implemented by the page's script (web_page.js): the host's
// view of the outside.
struct Page {
  virtual ~Page() = default;
  // The screen differs from the last picture: a draw is wanted.
  virtual void ScreenChanged() = 0;
  // Suspends the program until the page's clock reaches `us` or a key comes; returns the
  // page's clock then. `nowUs` is the machine's time as the wait begins.
  virtual uint64_t WaitForClock(uint64_t us, uint64_t nowUs) = 0;
};

// The rows a draw changed: text rows first .. first + count - 1 of the picture.
struct DrawnRows {
  int first = 0;
  int count = 0;
};

class WebHost final : public pc::Host {
 public:
  // `paced`: waits take their time on the page's clock; otherwise the virtual clock jumps.
  // `stopUs`: the run stops at its first wait at or after this moment (negative: never).
  WebHost(Page& page, bool paced, int64_t stopUs);

  // A key event from the page at the page's time `us`. Before the machine runs, keys wait
  // for its time 0.
  void Key(std::string_view code, bool down, bool repeat, uint64_t us);

  // The machine from its start to its end: keys that came before are at its time 0.
  void Attach(pc::Machine& machine);
  // The run has stopped at the moment asked for, or the program has ended: the screen stays
  // as it stands, and while stopped the blink phases stay at that moment.
  void Detach(pc::Machine& machine, bool stopped);
  bool Stopped() const { return frozenUs_ >= 0; }
  bool Running() const { return machine_ != nullptr; }

  // Thrown through the program when the run reaches the stop moment.
  struct StopReached {};

  void Frame(pc::Machine& machine, uint32_t microseconds) override;
  void WaitUntil(pc::Machine& machine, uint64_t us) override;

  // The picture at the page's time `us`: redraws the rows that differ from the last one.
  DrawnRows Draw(uint64_t us);
  // When the picture next changes by blinking alone, after `us` (UINT64_MAX: never).
  uint64_t NextBlinkChange(uint64_t us) const;
  // RGBA, Dots() x Mode3PictureHeight: 720 dots a line, 640 in 8-dot cells.
  const uint8_t* Pixels() const { return rgba_.data(); }
  int Dots() const { return Mode3Columns * drawn_.cellWidth; }

 private:
  void Publish(const pc::Machine& machine);
  void Send(const pc::set1::Bytes& bytes, uint64_t us);
  uint64_t PhaseTime(uint64_t us) const;

  Page& page_;
  bool paced_;
  int64_t stopUs_;
  int64_t frozenUs_ = -1;
  bool detached_ = false;
  pc::Machine* machine_ = nullptr;
  keys::Set1Keyboard keyboard_;
  keys::KeyHold hold_;
  std::array<bool, 256> down_{};   // by HID usage: keys seen going down
  std::vector<uint8_t> early_;     // bytes before the machine runs
  render::ScreenSnapshot screen_;  // as the machine last showed it
  render::ScreenSnapshot drawn_;   // as the picture shows it
  render::Phases drawnPhases_;
  bool everDrawn_ = false;
  std::vector<uint8_t> indices_;
  std::vector<uint8_t> rgba_;
};

}  // namespace web
