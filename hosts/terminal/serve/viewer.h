// One viewer's show, whatever the connection: its terminal's questions and answers through the
// session every terminal host uses, then the computed screens played on the viewer's own
// clock (the logo, the band's cycle until a key, the ending made for the frame the key came
// in), the notice while its terminal is under 80x25, the terminal put back at the end. It
// never runs the program: each screen is loaded into the one display machine of the server
// just before this viewer's output draws it; where its output is of a kind many terminals
// share, it draws nothing itself but is sent the shared track's steps (frame_track.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/serve/frame_track.h"
#include "hosts/terminal/serve/show_reel.h"
#include "hosts/terminal/session/show_session.h"

namespace serve {

// The endings known so far, and the request for one not yet made.
class EndingSource {
 public:
  virtual ~EndingSource() = default;
  // The ending for a key at band frame `frame`, or null while it is being made.
  virtual const Ending* Find(int frame) = 0;
};

// How a viewer's show ended, for the log.
enum class Ended { Running, Credits, Left, Key, Timeout, Slow, Stopped, Fault, Refused };
const char* EndedName(Ended ended);

class Viewer {
 public:
  Viewer(const Opening& opening, EndingSource& endings, FrameTracks& tracks, pc::Machine& display);

  // The connection's handshake is over: its terminal's type and size as it told them.
  void Start(uint64_t nowUs, const std::string& term, const terminal::TerminalSize& size,
             Outgoing& out);
  bool started() const { return session_ != nullptr; }
  // The show runs on its clock: each timer is a frame's moment.
  bool playing() const { return !held_ && (phase_ == Phase::Opening || phase_ == Phase::Ending); }
  void Input(const uint8_t* bytes, size_t length, uint64_t nowUs, Outgoing& out);
  void Resize(const terminal::TerminalSize& size, Outgoing& out);
  // Everything due by `nowUs`, appended to `out`; the next moment something is due.
  uint64_t Tick(uint64_t nowUs, Outgoing& out);
  // The way out now, from wherever the show is: the terminal put back.
  void Stop(Ended why, Outgoing& out);
  // The frames come from a shared track.
  bool sharing() const { return track_ != nullptr; }

  Ended ended() const { return ended_; }
  std::string output() const;

  // The longest a viewer may keep the band going without a key.
  static constexpr uint64_t BandLimitUs = 30ull * 60 * 1000 * 1000;

 private:
  enum class Phase { Asking, Opening, AwaitEnding, Ending, Done };
  void Present(const Shot& shot, uint64_t showUs, Outgoing& out);
  void Key(uint64_t nowUs);
  uint64_t TickOpening(uint64_t nowUs, Outgoing& out);
  uint64_t TickEnding(uint64_t nowUs, Outgoing& out);
  void Join();
  // Back to drawing for itself (its output changed, a track ran out): all drawn again.
  void Leave();
  // The shared steps after the one the terminal has, up to `to`; false where one is missing.
  bool SendOpening(int64_t to, Outgoing& out);
  bool SendEnding(int64_t to, Outgoing& out);

  const Opening& opening_;
  EndingSource& endings_;
  FrameTracks& tracks_;
  pc::Machine& display_;
  std::unique_ptr<terminal::ShowSession> session_;
  terminal::TerminalSize size_;
  Phase phase_ = Phase::Asking;
  Ended ended_ = Ended::Running;
  uint64_t askedUs_ = 0;
  // The viewer's show clock: its moment 0 (which moves on while the show is held), the
  // moment a hold began.
  uint64_t showStartUs_ = 0;
  bool held_ = false;
  uint64_t heldSinceUs_ = 0;
  std::string noticeShown_;
  bool keyPending_ = false;
  int endingFrame_ = 0;
  const Ending* ending_ = nullptr;
  uint64_t endingStartUs_ = 0;
  const Shot* shown_ = nullptr;
  // A picture's own blink: how long after a frame it turns, and when that is.
  uint64_t blinkTurnUs_ = UINT64_MAX;
  uint64_t blinkDueUs_ = UINT64_MAX;
  std::vector<terminal::Keystroke> keys_;
  // The shared tracks followed and the last step of each the terminal has; the output's
  // changes when the opening's was joined.
  OpeningTrack* track_ = nullptr;
  EndingTrack* endingTrack_ = nullptr;
  int64_t step_ = -1, endingStep_ = -1;
  int changesAtJoin_ = 0;
};

// Loads `shot` into the display machine at show moment `us` (the picture outputs' blink).
void LoadShot(pc::Machine& display, const Shot& shot, uint64_t us);

}  // namespace serve
