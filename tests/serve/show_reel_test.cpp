// The show's screens as the server makes them, each run in a child process as the server
// runs it: an ending's first screen is the band frame its key came in, in the first cycle or
// a later one (the band repeats its cycle exactly, which the server's replay relies on), and
// ends on the credits; the shots survive the pipe, and damaged bytes are refused. The tracks
// shared by viewers give, step for step, the bytes one terminal's own output gives for the
// same screens: through the logo, cycle after cycle once the state repeats, and in an ending
// that starts from a later cycle; a viewer on them gets, byte for byte, what a viewer that
// draws for itself gets, to the credits after a key in the third cycle; a shot loaded into
// the display machine is its screen again, the show's look (iCE colours, its own palette)
// with it, which the outputs read from there.
#include "hosts/terminal/serve/show_reel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "hosts/terminal/output/cterm/cterm_screen.h"
#include "hosts/terminal/serve/frame_track.h"
#include "hosts/terminal/serve/viewer.h"
#include "loader/scroll_band.h"
#include "render/palette.h"
#include "render/screen_snapshot.h"

namespace {

using serve::Ending;
using serve::Opening;
using serve::Shot;

std::string FromChild(const std::function<std::string()>& work) {
  const serve::ChildRun child = serve::StartChild(work);
  EXPECT_GT(child.pid, 0);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    pollfd p{child.fd, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    const ssize_t n = read(child.fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    break;
  }
  close(child.fd);
  waitpid(child.pid, nullptr, 0);
  return bytes;
}

const show::Show& TheShow() {
  static const show::Show built = show::BuiltInShow();
  return built;
}

const Opening& TheOpening() {
  static const Opening opening = [] {
    Opening made;
    const std::string bytes = FromChild([] {
      Opening o;
      std::string error;
      if (!serve::CaptureOpening(TheShow(), o, error)) return std::string();
      return serve::ShotBytes(o.shots, o.bandStartUs, o.cycleUs);
    });
    EXPECT_TRUE(serve::ShotsFromBytes(bytes, made.shots, made.bandStartUs, made.cycleUs));
    made.cycleFrames = static_cast<int>(made.cycleUs / (FrameDelayMs * 1000));
    return made;
  }();
  return opening;
}

bool ShowsText(const Shot& shot, const char* text) {
  std::string chars;
  for (size_t i = 0; i < shot.screen.cells.size(); i += 2)
    chars += static_cast<char>(shot.screen.cells[i]);
  return chars.find(text) != std::string::npos;
}

TEST(ShowReel, TheOpeningIsTheLogoThenOneBandCycle) {
  const Opening& o = TheOpening();
  ASSERT_FALSE(o.shots.empty());
  EXPECT_EQ(o.cycleFrames, BandCycleFrames(TheShow().scrollRows));
  EXPECT_LT(o.shots.back().us, o.bandStartUs + o.cycleUs);
  EXPECT_GT(o.shots.back().us, o.bandStartUs);
}

class EndingAt : public testing::TestWithParam<int> {};

TEST_P(EndingAt, StartsOnItsBandFrameAndEndsOnTheCredits) {
  const Opening& o = TheOpening();
  ASSERT_GT(o.cycleFrames, 0);
  // -1: the cycle's last frame; 3 is asked for in the second cycle as well.
  const int frame = GetParam() < 0 ? o.cycleFrames - 1 : GetParam();
  const int asked = frame + (GetParam() == 3 ? o.cycleFrames : 0);
  Ending ending;
  uint64_t unused = 0;
  const std::string bytes = FromChild([&o, asked] {
    Ending e;
    std::string error;
    if (!serve::CaptureEnding(TheShow(), o, asked, e, error)) return std::string();
    return serve::ShotBytes(e.shots, e.endUs, 0);
  });
  ASSERT_TRUE(serve::ShotsFromBytes(bytes, ending.shots, ending.endUs, unused));
  const uint64_t at = o.bandStartUs + static_cast<uint64_t>(frame) * FrameDelayMs * 1000;
  EXPECT_EQ(ending.shots.front().us, 0u);
  EXPECT_TRUE(ending.shots.front().screen == serve::ShotAt(o.shots, at).screen)
      << "the ending's first screen is not band frame " << frame;
  EXPECT_GE(ending.endUs, ending.shots.back().us);
  EXPECT_TRUE(ShowsText(ending.shots.back(), "Greets to"));
}

// The first frame, the next, one inside, the cycle's last, and frame 3 of the second cycle.
INSTANTIATE_TEST_SUITE_P(Frames, EndingAt, testing::Values(0, 1, 57, -1, 3));

TEST(ShowReel, ShotsThroughThePipeAndDamagedBytesRefused) {
  const Opening& o = TheOpening();
  const std::string bytes = serve::ShotBytes(o.shots, 7, 9);
  std::vector<Shot> back;
  uint64_t a = 0, b = 0;
  ASSERT_TRUE(serve::ShotsFromBytes(bytes, back, a, b));
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(b, 9u);
  ASSERT_EQ(back.size(), o.shots.size());
  EXPECT_TRUE(back.back().screen == o.shots.back().screen);
  for (const size_t cut : {size_t{0}, size_t{23}, bytes.size() - 1}) {
    std::vector<Shot> none;
    EXPECT_FALSE(serve::ShotsFromBytes(bytes.substr(0, cut), none, a, b)) << cut;
  }
  std::string extra = bytes + "x";
  EXPECT_FALSE(serve::ShotsFromBytes(extra, back, a, b));
}

struct TrackCase {
  const char* name;
  std::function<std::unique_ptr<terminal::ScreenOutput>()> make;
};

class SharedTrack : public testing::TestWithParam<TrackCase> {};

std::string TelnetOf(const std::string& raw) {
  std::string doubled;
  for (const char c : raw) {
    doubled += c;
    if (c == '\xff') doubled += c;
  }
  return doubled;
}

TEST_P(SharedTrack, GivesTheBytesATerminalsOwnOutputGives) {
  const Opening& o = TheOpening();
  pc::Machine display(show::ShowConfig(TheShow()));
  std::unique_ptr<terminal::ScreenOutput> own = GetParam().make();
  serve::OpeningTrack track(o, GetParam().make(), display);
  const size_t all = o.shots.size();
  const auto band = static_cast<size_t>(&serve::ShotAt(o.shots, o.bandStartUs) - o.shots.data());
  const size_t cycle = all - band;
  // The route every viewer takes: the logo, then the cycle again and again; six passes, past
  // the ones the track keeps.
  const auto steps = static_cast<int64_t>(all + 6 * cycle);
  const int64_t endingFrom = static_cast<int64_t>(all + 4 * cycle) + 5;
  std::unique_ptr<terminal::ScreenOutput> atEnding;
  for (int64_t s = 0; s < steps; ++s) {
    const auto n = static_cast<size_t>(s);
    const Shot& shot = o.shots[n < all ? n : band + (n - all) % cycle];
    serve::LoadShot(display, shot, shot.us);
    std::string bytes;
    own->Present(display, bytes);
    const serve::SharedBytes* shared = track.Step(s);
    ASSERT_NE(shared, nullptr) << "step " << s;
    ASSERT_EQ(shared->raw, bytes) << "step " << s << " of " << all << " + cycles of " << cycle;
    ASSERT_EQ(shared->ForTelnet(), TelnetOf(bytes)) << "step " << s;
    if (s > 0) {
      const auto previous = static_cast<size_t>(s - 1);
      const size_t was = previous < all ? previous : band + (previous - all) % cycle;
      const auto shotIndex = static_cast<size_t>(&shot - o.shots.data());
      if (was != shotIndex) {
        EXPECT_EQ(track.NextStepShowing(s - 1, shotIndex), s);
      }
      EXPECT_EQ(track.NextStepShowing(s, shotIndex), s);
    }
    if (s == endingFrom) atEnding = own->Copy();
  }
  // An ending from a step of the fifth pass, as the track's state after it has it.
  ASSERT_NE(atEnding, nullptr);
  serve::Ending ending;
  ending.shots.assign(o.shots.begin(), o.shots.begin() + static_cast<std::ptrdiff_t>(band / 2 + 1));
  serve::EndingTrack after(ending, track.StateAfter(endingFrom), display);
  for (size_t e = 0; e < ending.shots.size(); ++e) {
    serve::LoadShot(display, ending.shots[e], ending.shots[e].us);
    std::string bytes;
    atEnding->Present(display, bytes);
    const serve::SharedBytes* shared = after.Step(e);
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->raw, bytes) << "ending step " << e;
  }
  EXPECT_EQ(after.Step(ending.shots.size()), nullptr);
}

terminal::EncoderTraits SixteenColoursInAscii() {
  terminal::EncoderTraits t;
  t.depth = terminal::ColourDepth::Ansi16;
  t.utf8 = false;
  t.sync = true;
  return t;
}

INSTANTIATE_TEST_SUITE_P(Outputs, SharedTrack,
                         testing::Values(TrackCase{"Direct24",
                                                   [] {
                                                     return std::make_unique<terminal::TextScreen>(
                                                         terminal::EncoderTraits{}, 80, 25);
                                                   }},
                                         TrackCase{"Ansi16Ascii",
                                                   [] {
                                                     return std::make_unique<terminal::TextScreen>(
                                                         SixteenColoursInAscii(), 100, 30);
                                                   }},
                                         TrackCase{"Cterm",
                                                   [] {
                                                     return std::make_unique<terminal::CtermScreen>(
                                                         terminal::CtermLook{.iceColours = false},
                                                         80, 25);
                                                   }}),
                         [](const testing::TestParamInfo<TrackCase>& c) {
                           return std::string(c.param.name);
                         });

TEST(SharedTracks, OneTrackForEachKindOfOutputAndNoneForPictures) {
  const Opening& o = TheOpening();
  pc::Machine display(show::ShowConfig(TheShow()));
  serve::FrameTracks tracks(o, display);
  const auto text = [](int columns) {
    return std::make_unique<terminal::TextScreen>(terminal::EncoderTraits{}, columns, 25);
  };
  serve::OpeningTrack* first = tracks.Join(text(80));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tracks.Join(text(80)), first);
  EXPECT_NE(tracks.Join(text(81)), first);
  EXPECT_NE(tracks.Join(std::make_unique<terminal::TextScreen>(SixteenColoursInAscii(), 80, 25)),
            first);
  EXPECT_EQ(tracks.Join(nullptr), nullptr);
  // Past the bound on kinds, a viewer draws for itself.
  for (int columns = 82; columns < 82 + static_cast<int>(serve::FrameTracks::MostKinds); ++columns)
    tracks.Join(text(columns));
  EXPECT_EQ(tracks.Join(text(200)), nullptr);
  EXPECT_EQ(tracks.Join(text(80)), first);
}

// The endings a viewer asks for, each made in a child as the server makes them.
class ChildEndings : public serve::EndingSource {
 public:
  const Ending* Find(int frame) override {
    auto found = made_.find(frame);
    if (found != made_.end()) return &found->second;
    const Opening& o = TheOpening();
    const std::string bytes = FromChild([&o, frame] {
      Ending e;
      std::string error;
      if (!serve::CaptureEnding(TheShow(), o, frame, e, error)) return std::string();
      return serve::ShotBytes(e.shots, e.endUs, 0);
    });
    Ending& ending = made_[frame];
    uint64_t unused = 0;
    EXPECT_TRUE(serve::ShotsFromBytes(bytes, ending.shots, ending.endUs, unused));
    return &ending;
  }

 private:
  std::map<int, Ending> made_;
};

std::string Flat(const serve::Outgoing& out) {
  std::string bytes;
  out.ForEach([&bytes](const serve::SharedBytes* shared, const std::string& own) {
    bytes += shared != nullptr ? shared->raw : own;
  });
  return bytes;
}

TEST(SharedViewer, GetsTheBytesOfAViewerThatDrawsForItself) {
  const Opening& o = TheOpening();
  pc::Machine display(show::ShowConfig(TheShow()));
  ChildEndings endings;
  serve::FrameTracks shared(o, display), full(o, display);
  // Every kind the bound allows taken already: the second viewer draws for itself.
  for (int rows = 26; rows < 26 + static_cast<int>(serve::FrameTracks::MostKinds); ++rows)
    full.Join(std::make_unique<terminal::TextScreen>(terminal::EncoderTraits{}, 80, rows));
  serve::Viewer sharing(o, endings, shared, display), alone(o, endings, full, display);
  std::string bytes[2];
  serve::Viewer* viewers[2] = {&sharing, &alone};
  // A key in the third pass of the band, past the passes the track compares.
  const uint64_t keyUs = o.bandStartUs + 2 * o.cycleUs + o.cycleUs / 3;
  for (int v = 0; v < 2; ++v) {
    serve::Viewer& viewer = *viewers[v];
    serve::Outgoing out;
    viewer.Start(0, "xterm-256color", terminal::TerminalSize{}, out);
    uint64_t now = 0;
    bool keyed = false;
    for (int turns = 0; viewer.ended() == serve::Ended::Running && turns < 100000; ++turns) {
      const uint64_t due = viewer.Tick(now, out);
      // Shared from the first frame (after the questions' wait) to the end.
      if (v == 0 && now > 0 && viewer.ended() == serve::Ended::Running) {
        EXPECT_TRUE(viewer.sharing()) << now;
      }
      if (!keyed && due > keyUs) {
        // The key comes between two frames, as a viewer's does.
        const uint8_t space = ' ';
        viewer.Input(&space, 1, keyUs, out);
        keyed = true;
      }
      if (viewer.ended() != serve::Ended::Running) break;
      ASSERT_NE(due, UINT64_MAX) << "viewer " << v << " at " << now;
      now = keyed ? std::max(due, keyUs) : due;
    }
    EXPECT_EQ(viewer.ended(), serve::Ended::Credits);
    bytes[v] = Flat(out);
  }
  EXPECT_FALSE(alone.sharing());
  EXPECT_NE(bytes[0].find("Greets to"), std::string::npos);
  ASSERT_EQ(bytes[0].size(), bytes[1].size());
  EXPECT_TRUE(bytes[0] == bytes[1]) << "the shared viewer's bytes differ from its own output's";
}

// The screens of two shows in turn: a look of its own and then mode 3's, and the other way.
TEST(ShowReel, ALoadedShotIsItsScreenWithTheShowsLook) {
  uint8_t dac[48];
  for (int i = 0; i < 48; ++i) dac[i] = static_cast<uint8_t>((i * 11) % 64);
  Shot own = TheOpening().shots.back();
  own.screen.blink = false;
  own.screen.palette = render::PaletteFromDac(dac);
  Shot plain = TheOpening().shots.back();
  plain.screen.cells[0] ^= 1;  // another screen, which the display machine loads anew
  pc::Machine display(pc::Config{});
  for (const Shot* shot : {&own, &plain, &own}) {
    serve::LoadShot(display, *shot, 0);
    const render::ScreenSnapshot shown = render::ScreenSnapshot::Of(display);
    EXPECT_EQ(shown.blink, shot->screen.blink);
    EXPECT_EQ(shown.palette, shot->screen.palette);
    EXPECT_EQ(shown.cells, shot->screen.cells);
  }
}

}  // namespace
