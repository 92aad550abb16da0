// The show's frames encoded once for every viewer whose terminal takes the same bytes: an
// output of one kind (text cells in one set of traits and size, CTerm) fed the opening's
// screens in the order every viewer sees them (the logo, then the band's cycle again and
// again) gives each step's bytes once; a viewer holds only its place in the track and is sent
// the steps' own bytes. The ending after a key at a step starts from the state that output had
// after it, and is a track of its own, made once whoever pressed there. Outputs that cannot be
// shared (pictures, which draw the blink themselves) leave their viewers to their own session.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/terminal/output/screen_output.h"
#include "hosts/terminal/serve/show_reel.h"

namespace serve {

// One step's bytes as the terminal takes them, and as telnet carries them (IAC doubled),
// which is the same string unless the bytes hold an IAC.
struct SharedBytes {
  std::string raw;
  std::string telnetOnly;  // empty: `raw` holds no IAC
  const std::string& ForTelnet() const { return telnetOnly.empty() ? raw : telnetOnly; }
};

class OpeningTrack {
 public:
  // `start`: the output as every viewer's is before its first frame.
  OpeningTrack(const Opening& opening, std::unique_ptr<terminal::ScreenOutput> start,
               pc::Machine& display);

  const terminal::ScreenOutput& start() const { return *start_; }
  // The step after `step` (-1: none yet) at which the screen is shot `shot` of the opening.
  int64_t NextStepShowing(int64_t step, size_t shot) const;
  // A step's bytes, made when first asked for; null past the track's end (an output whose
  // state never came round again within its passes: the viewer draws for itself then).
  const SharedBytes* Step(int64_t step);
  // The output as it is after `step` (one that has been made), for an ending from there.
  std::unique_ptr<terminal::ScreenOutput> StateAfter(int64_t step);
  // The step of the passes kept that `step` is the same as.
  int64_t Kept(int64_t step) const;

  // Passes of the cycle made before the track gives up waiting for its state to repeat.
  static constexpr int MostPasses = 4;
  // A copy of the output is kept this often, so that an ending's start replays fewer steps.
  static constexpr int64_t CheckpointEvery = 64;

 private:
  size_t ShotOf(int64_t step) const;
  void Make(int64_t step, terminal::ScreenOutput& output, std::string& out) const;

  const Opening& opening_;
  pc::Machine& display_;
  std::unique_ptr<terminal::ScreenOutput> start_, output_, passEnd_;
  size_t first_ = 0, bandFirst_ = 0;  // shots in all; the band's first
  std::deque<SharedBytes> steps_;     // stable: viewers' queues point into it
  // Once known: the pass (1 on) that repeats for ever.
  int repeating_ = 0;
  bool ended_ = false;
  std::vector<std::unique_ptr<terminal::ScreenOutput>> checkpoints_;  // after steps k*64-1
};

class EndingTrack {
 public:
  EndingTrack(const Ending& ending, std::unique_ptr<terminal::ScreenOutput> from,
              pc::Machine& display);
  const Ending& ending() const { return ending_; }
  const SharedBytes* Step(size_t step);

 private:
  const Ending& ending_;
  pc::Machine& display_;
  std::unique_ptr<terminal::ScreenOutput> output_;
  std::deque<SharedBytes> steps_;
};

// Every track there is: one opening for each kind of output, an ending for each place a key
// came in; bounded in number (past the bound a viewer draws for itself, as one that cannot
// share does).
class FrameTracks {
 public:
  FrameTracks(const Opening& opening, pc::Machine& display)
      : opening_(opening), display_(display) {}

  // The opening track for a viewer's output (a copy of it before its first frame); null
  // where there is none.
  OpeningTrack* Join(std::unique_ptr<terminal::ScreenOutput> fresh);
  // The ending after `step` of `track`, for a key in band frame `frame`; null past the bound.
  EndingTrack* EndingFor(OpeningTrack& track, int64_t step, int frame, const Ending& ending);

  static constexpr size_t MostKinds = 32;
  static constexpr size_t MostEndings = 1024;

 private:
  const Opening& opening_;
  pc::Machine& display_;
  std::vector<std::unique_ptr<OpeningTrack>> openings_;
  std::map<std::tuple<const OpeningTrack*, int64_t, int>, std::unique_ptr<EndingTrack>> endings_;
};

// The terminal's bytes for a viewer in order: its own, and steps shared with others.
class Outgoing {
 public:
  std::string& Text();
  void Share(const SharedBytes& bytes) { pieces_.push_back(Piece{&bytes, {}}); }
  bool empty() const { return pieces_.empty(); }
  void clear() { pieces_.clear(); }
  // Each piece: shared bytes or the viewer's own.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Piece& p : pieces_) visit(p.shared, p.own);
  }

 private:
  struct Piece {
    const SharedBytes* shared;
    std::string own;
  };
  std::vector<Piece> pieces_;
};

}  // namespace serve
