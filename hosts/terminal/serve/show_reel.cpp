/*
 * Records the program's screens by running it on a software PC under a virtual clock. Each capture
 * drives one Run, whose wait callback stores changed screens, spots the start of the band and then
 * either stops the run or queues a key. The shots can be packed into bytes for a child's pipe and
 * unpacked by the parent. ShotAt needs them in time order and not empty.
 */
#include "hosts/terminal/serve/show_reel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <type_traits>

#include "loader/scroll_band.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/virtual_clock_host.h"

namespace serve {

namespace {

constexpr uint64_t BandFrameUs = FrameDelayMs * 1000;
// How long the program may go on after the key before the run counts as hung.
constexpr uint64_t AfterKeyUs = 600ull * 1000 * 1000;
// The space bar, held as long as a tap.
constexpr uint16_t SpaceBar = 0x39;
constexpr uint64_t KeyHoldMs = 100;

// ShotBytes and ShotsFromBytes copy snapshots as raw memory, which is defined only for such a
// type.
static_assert(std::is_trivially_copyable_v<render::ScreenSnapshot>);

// The host's callback holds this object's address, so a Run must stay where it was built.
class Run {
 public:
  explicit Run(std::vector<Shot>& shots)
      : shots_(shots), host_(pc::VirtualClockHost::NoLimit, [this](pc::Machine& m, uint32_t us) {
          AtWait(m, us);
        }) {}

  pc::VirtualClockHost& host() { return host_; }
  std::optional<uint64_t> bandStartUs;
  uint64_t cycleUs = 0;
  std::optional<uint64_t> keyAtUs;  // an ending's key; none: the opening, which stops
  bool keyQueued = false;

  void Take(const pc::Machine& machine) {
    if (!shots_.empty() && shots_.back().screen.Matches(machine)) return;
    shots_.push_back(Shot{machine.Now(), render::ScreenSnapshot::Of(machine)});
  }

 private:
  void AtWait(pc::Machine& machine, uint32_t microseconds) {
    const uint64_t now = machine.Now();
    // The first wait exactly one band frame long counts as the band's start.
    if (!bandStartUs && microseconds == BandFrameUs) {
      bandStartUs = now;
      if (!keyAtUs) host_.SetLimit(now + cycleUs);
    }
    // Queued on entering the wait that passes the key's time. With 28 ms frames and frame 2, the
    // key is 57000 us into the band: the wait from 28000 ends at 56000, too early, and the one
    // from 56000 ends at 84000.
    if (keyAtUs && !keyQueued && now + microseconds > *keyAtUs) {
      // Rounded up to whole milliseconds so that the key is not early: 57400 us becomes 58.
      pc::QueueKeyPress(machine, pc::When{(std::max(*keyAtUs, now) + 999) / 1000, false}, SpaceBar,
                        KeyHoldMs);
      keyQueued = true;
      host_.SetLimit(*keyAtUs + AfterKeyUs);
    }
    Take(machine);
  }

  std::vector<Shot>& shots_;
  pc::VirtualClockHost host_;
};

}  // namespace

bool CaptureOpening(const show::Show& show, Opening& opening, std::string& error) {
  opening = Opening{};
  pc::Machine machine(show::ShowConfig(show));
  Run run(opening.shots);
  opening.cycleFrames = BandCycleFrames(show.scrollRows);
  run.cycleUs = static_cast<uint64_t>(opening.cycleFrames) * BandFrameUs;
  try {
    // An exit code means the program ended by itself; here success is being stopped by the limit.
    if (run.host().Run(machine, RunProcess)) {
      error = "the program ended before its band";
      return false;
    }
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  if (!run.bandStartUs) {
    error = "the program never reached its band";
    return false;
  }
  opening.bandStartUs = *run.bandStartUs;
  opening.cycleUs = run.cycleUs;
  return true;
}

bool CaptureEnding(const show::Show& show, const Opening& opening, int frame, Ending& ending,
                   std::string& error) {
  ending = Ending{};
  std::vector<Shot> shots;
  pc::Machine machine(show::ShowConfig(show));
  Run run(shots);
  run.cycleUs = opening.cycleUs;
  // Inside the frame's wait, as a key that comes while the frame is on the screen.
  const uint64_t keyUs = opening.bandStartUs + static_cast<uint64_t>(frame) * BandFrameUs + 1000;
  run.keyAtUs = keyUs;
  try {
    const std::optional<int> exit = run.host().Run(machine, RunProcess);
    if (!exit) {
      error = "the program did not end within 600 s of virtual time after the key";
      return false;
    }
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  // What is drawn after the last wait has not been seen by AtWait.
  run.Take(machine);
  const uint64_t frameUs = keyUs - 1000;
  // From the screen showing when the key came (however long it has been showing) on.
  const Shot& showing = ShotAt(shots, frameUs);
  // The first shot may be older than the frame and is then set to 0: with frameUs 56000, shots at
  // 50000 and 90000 become 0 and 34000.
  for (const Shot* shot = &showing; shot != shots.data() + shots.size(); ++shot)
    ending.shots.push_back(Shot{shot->us > frameUs ? shot->us - frameUs : 0, shot->screen});
  ending.endUs = machine.Now() - frameUs;
  return true;
}

std::string ShotBytes(const std::vector<Shot>& shots, uint64_t a, uint64_t b) {
  std::string bytes;
  auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const uint64_t count = shots.size();
  put(&count, sizeof count);
  put(&a, sizeof a);
  put(&b, sizeof b);
  for (const Shot& shot : shots) {
    put(&shot.us, sizeof shot.us);
    put(&shot.screen, sizeof shot.screen);
  }
  return bytes;
}

bool ShotsFromBytes(const std::string& bytes, std::vector<Shot>& shots, uint64_t& a, uint64_t& b) {
  constexpr size_t Head = 3 * sizeof(uint64_t);
  constexpr size_t Each = sizeof(uint64_t) + sizeof(render::ScreenSnapshot);
  if (bytes.size() < Head) return false;
  uint64_t count = 0;
  std::memcpy(&count, bytes.data(), sizeof count);
  // Dividing the size, not multiplying the count, keeps a huge count from overflowing, and resize
  // comes only after the check. Zero shots are refused, as ShotAt needs one.
  if (count == 0 || (bytes.size() - Head) / Each != count || (bytes.size() - Head) % Each != 0)
    return false;
  std::memcpy(&a, bytes.data() + 8, sizeof a);
  std::memcpy(&b, bytes.data() + 16, sizeof b);
  shots.resize(count);
  const char* p = bytes.data() + Head;
  for (Shot& shot : shots) {
    std::memcpy(&shot.us, p, sizeof shot.us);
    std::memcpy(&shot.screen, p + sizeof shot.us, sizeof shot.screen);
    p += Each;
  }
  return true;
}

ChildRun StartChild(const std::function<std::string()>& work) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    // With its own reading end open, the child would not see its writes fail once the parent has
    // closed the pipe.
    close(fds[0]);
    std::string bytes;
    try {
      bytes = work();
    } catch (...) {
      bytes.clear();
    }
    size_t done = 0;
    // A write may stop short, and a full pipe holds the child here until the parent reads.
    while (done < bytes.size()) {
      const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    // Skips the exit handlers and the unflushed stdio buffers inherited from the parent.
    _exit(0);
  }
  // While the parent held a writing end, it would never read the end of the file.
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return ChildRun{pid, fds[0]};
}

const Shot& ShotAt(const std::vector<Shot>& shots, uint64_t us) {
  // Finds the first shot later than us; the one before it is showing. With shots at 0, 100 and
  // 250, 99 gives the first and 100 the second.
  auto after = std::upper_bound(shots.begin(), shots.end(), us,
                                [](uint64_t t, const Shot& s) { return t < s.us; });
  return after == shots.begin() ? shots.front() : *(after - 1);
}

}  // namespace serve
