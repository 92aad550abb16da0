/*
 * Makes the bytes of each step once and keeps them for viewers whose terminals started in the same
 * state. An opening track plays its shots through, then cycles through the band's; an ending track
 * goes on from the output state that an opening step left. Steps are made in order, on demand,
 * because the bytes of one depend on the output after the step before.
 */
#include "hosts/terminal/serve/frame_track.h"

#include "hosts/terminal/serve/viewer.h"

namespace serve {

namespace {

constexpr char Iac = '\xff';

// Telnet needs a data byte FF sent twice, as a single one starts a command. Without any,
// telnetOnly stays empty.
void Keep(SharedBytes& bytes) {
  if (bytes.raw.find(Iac) == std::string::npos) return;
  for (const char c : bytes.raw) {
    bytes.telnetOnly += c;
    if (c == Iac) bytes.telnetOnly += c;
  }
}

}  // namespace

// start_ stays as it was given, for Join and StateAfter, while its copy output_ moves on; so the
// output given must support Copy. The pointer difference needs ShotAt to return a reference into
// opening.shots.
OpeningTrack::OpeningTrack(const Opening& opening, std::unique_ptr<terminal::ScreenOutput> start,
                           pc::Machine& display)
    : opening_(opening),
      display_(display),
      start_(std::move(start)),
      output_(start_->Copy()),
      first_(opening.shots.size()),
      bandFirst_(static_cast<size_t>(&ShotAt(opening.shots, opening.bandStartUs) -
                                     opening.shots.data())) {}

// With 10 shots and the band from shot 6, steps 10 to 13 show shots 6 to 9, and step 14 shows shot
// 6 again.
size_t OpeningTrack::ShotOf(int64_t step) const {
  const auto s = static_cast<size_t>(step);
  return s < first_ ? s : bandFirst_ + (s - first_) % (first_ - bandFirst_);
}

// The stored step with the same bytes. With 10 shots, a cycle of 4 and repeating_ 1, the pass kept
// is steps 10 to 13, so step 15 becomes 11.
int64_t OpeningTrack::Kept(int64_t step) const {
  const auto n = static_cast<int64_t>(first_), cycle = static_cast<int64_t>(first_ - bandFirst_);
  if (repeating_ == 0 || step < n) return step;
  const int64_t passStart = n + (repeating_ - 1) * cycle;
  return step < passStart + cycle ? step : passStart + (step - passStart) % cycle;
}

// A negative step means that nothing was shown yet. If the shot does not come again, the step
// itself is returned.
int64_t OpeningTrack::NextStepShowing(int64_t step, size_t shot) const {
  if (step < 0) return shot < first_ ? static_cast<int64_t>(shot) : static_cast<int64_t>(first_);
  if (ShotOf(step) == shot) return step;
  // Every shot of the cycle comes round within one cycle; one before the band never again.
  const auto most = static_cast<int64_t>(first_ + (first_ - bandFirst_));
  for (int64_t s = step + 1; s <= step + most; ++s)
    if (ShotOf(s) == shot) return s;
  return step;
}

void OpeningTrack::Make(int64_t step, terminal::ScreenOutput& output, std::string& out) const {
  const Shot& shot = opening_.shots[ShotOf(step)];
  LoadShot(display_, shot, shot.us);
  output.Present(display_, out);
}

const SharedBytes* OpeningTrack::Step(int64_t step) {
  const auto kept = static_cast<size_t>(Kept(step));
  while (steps_.size() <= kept) {
    if (ended_) return nullptr;
    const auto made = static_cast<int64_t>(steps_.size());
    SharedBytes& bytes = steps_.emplace_back();
    Make(made, *output_, bytes.raw);
    Keep(bytes);
    const auto done = static_cast<size_t>(made + 1);
    // Checkpoint i is the state after step (i + 1) * CheckpointEvery - 1; StateAfter counts on
    // this.
    if (done % CheckpointEvery == 0) checkpoints_.push_back(output_->Copy());
    // Only the end of a pass goes on from here. Pass 0 is the opening itself and has no earlier
    // state to compare with.
    if (done < first_ || (done - first_) % (first_ - bandFirst_) != 0) continue;
    // A pass ends: where the output stands as the last one ended, the next pass is this one
    // again, byte for byte, and so is every pass after it.
    const int pass = static_cast<int>((done - first_) / (first_ - bandFirst_));
    if (pass > 0 && output_->SameState(*passEnd_))
      repeating_ = pass;
    else if (pass >= MostPasses)
      ended_ = true;
    else
      passEnd_ = output_->Copy();
  }
  return &steps_[kept];
}

// Copies the nearest checkpoint and replays the steps after it, dropping their bytes. If
// CheckpointEvery were 8, step 20 would start from checkpoint 1, the state after step 15, and
// replay 16 to 20. The step must have been made already, or its checkpoint may not exist.
std::unique_ptr<terminal::ScreenOutput> OpeningTrack::StateAfter(int64_t step) {
  const int64_t kept = Kept(step);
  const int64_t checkpoint = (kept + 1) / CheckpointEvery - 1;
  std::unique_ptr<terminal::ScreenOutput> output =
      checkpoint < 0 ? start_->Copy() : checkpoints_[static_cast<size_t>(checkpoint)]->Copy();
  std::string unused;
  for (int64_t s = (checkpoint + 1) * CheckpointEvery; s <= kept; ++s) {
    unused.clear();
    Make(s, *output, unused);
  }
  return output;
}

EndingTrack::EndingTrack(const Ending& ending, std::unique_ptr<terminal::ScreenOutput> from,
                         pc::Machine& display)
    : ending_(ending), display_(display), output_(std::move(from)) {}

const SharedBytes* EndingTrack::Step(size_t step) {
  while (steps_.size() <= step) {
    // This test also keeps output_ from being used after its release at the last shot.
    if (steps_.size() >= ending_.shots.size()) return nullptr;
    const Shot& shot = ending_.shots[steps_.size()];
    SharedBytes& bytes = steps_.emplace_back();
    LoadShot(display_, shot, shot.us);
    output_->Present(display_, bytes.raw);
    Keep(bytes);
    // Made to the end: the output's screen's worth of memory is needed no more.
    if (steps_.size() == ending_.shots.size()) output_.reset();
  }
  return &steps_[step];
}

OpeningTrack* FrameTracks::Join(std::unique_ptr<terminal::ScreenOutput> fresh) {
  if (!fresh) return nullptr;
  for (const std::unique_ptr<OpeningTrack>& track : openings_)
    if (track->start().SameState(*fresh)) return track.get();
  if (openings_.size() >= MostKinds) return nullptr;
  openings_.push_back(std::make_unique<OpeningTrack>(opening_, std::move(fresh), display_));
  return openings_.back().get();
}

EndingTrack* FrameTracks::EndingFor(OpeningTrack& track, int64_t step, int frame,
                                    const Ending& ending) {
  // Keyed by the kept step, so viewers in different passes of a repeating band share one ending.
  const auto key =
      std::make_tuple(static_cast<const OpeningTrack*>(&track), track.Kept(step), frame);
  if (auto found = endings_.find(key); found != endings_.end()) return found->second.get();
  if (endings_.size() >= MostEndings) return nullptr;
  auto made = std::make_unique<EndingTrack>(ending, track.StateAfter(step), display_);
  return (endings_[key] = std::move(made)).get();
}

std::string& Outgoing::Text() {
  // Own text never goes into a shared piece: after one, a new piece is begun, which also keeps the
  // order.
  if (pieces_.empty() || pieces_.back().shared != nullptr) pieces_.push_back(Piece{nullptr, {}});
  return pieces_.back().own;
}

}  // namespace serve
