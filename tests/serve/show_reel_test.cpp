// The show's screens as the server makes them, each run in a child process as the server
// runs it: an ending's first screen is the band frame its key came in, in the first cycle or
// a later one (the band repeats its cycle exactly, which the server's replay relies on), and
// ends on the credits; the shots survive the pipe, and damaged bytes are refused; a shot
// loaded into the display machine is its screen again, the show's look (iCE colours, its own
// palette) with it, which the outputs read from there.
#include "hosts/terminal/serve/show_reel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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
