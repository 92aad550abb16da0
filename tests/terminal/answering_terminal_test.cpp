// glowbug in a pty whose other end plays a terminal: it answers the start-up questions as
// kitty or a sixel terminal does (at once, or late, as over a slow link), has a size, and then
// something happens to the show (a crash signal, a new size). Each row says what the bytes
// glowbug wrote must show.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// kitty's answers: the graphics query's OK, the cell's size, the device attributes.
constexpr const char* KittyAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;c";
// A VT340-like terminal: sixel among the device attributes; asked for it, its sixel area.
constexpr const char* SixelAnswers = "\x1b[6;16;8t\x1b[?63;4c";
constexpr const char* SixelAreaAnswer = "\x1b[?2;0;1000;656S\x1b[?63;4c";

// A terminal's answers, one for each round of questions it is asked (each closed by the
// device attributes, `CSI c`); a round it has no answer for goes unanswered.
using Rounds = std::vector<std::string>;
const Rounds Kitty = {KittyAnswers};
const Rounds Sixel = {SixelAnswers, SixelAreaAnswer};

// Whether glowbug asked XTSMGRAPHICS (CSI ? item ; action ; value S), which kitty logs as a
// parse error.
bool AskedSixelArea(const std::string& out) {
  for (size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < out.size() &&
           (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
      ++end;
    if (end < out.size() && out[end] == 'S') return true;
  }
  return false;
}

// A run of glowbug in a pty of `columns` x `rows` cells of 8x16 pixels (told in the pty's
// pixel fields unless `pixelsInSize` is false), its standard error in a file; each round's
// answer goes out `delay` after that round's last question.
class AnsweringTerminal {
 public:
  AnsweringTerminal(int columns, int rows, Rounds rounds, std::chrono::milliseconds delay,
                    bool pixelsInSize = true)
      : rounds_(std::move(rounds)),
        delay_(delay),
        errPath_(ErrorsPath()),
        pty_(Start(Size(columns, rows, pixelsInSize), errPath_)),
        master_(pty_.master()) {
    start_ = Clock::now();
  }

  ~AnsweringTerminal() { std::filesystem::remove(errPath_); }

  bool started() const { return pty_.started(); }
  const std::string& out() const { return out_; }
  double SecondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }

  // Reads, and answers each round when its questions are out, until `done` or `limit`.
  bool ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      for (size_t at = out_.find("\x1b[c", scanned_); at != std::string::npos;
           at = out_.find("\x1b[c", scanned_)) {
        scanned_ = at + 3;
        if (asked_ < rounds_.size()) due_.push_back({Clock::now() + delay_, rounds_[asked_]});
        ++asked_;
      }
      while (!due_.empty() && Clock::now() >= due_.front().first) {
        const std::string& answer = due_.front().second;
        [[maybe_unused]] const ssize_t n = write(master_, answer.data(), answer.size());
        due_.erase(due_.begin());
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        closed_ = true;
        return done();
      }
      out_.append(buffer, static_cast<size_t>(n));
    }
    return done();
  }
  bool ReadUntilText(const std::string& text, std::chrono::milliseconds limit, size_t from = 0) {
    return ReadUntil([&] { return out_.find(text, from) != std::string::npos; }, limit);
  }

  void Resize(int columns, int rows) { pty_.Resize(Size(columns, rows, true)); }
  void Signal(int signal) { kill(pty_.pid(), signal); }
  void Type(const std::string& keys) {
    [[maybe_unused]] const ssize_t n = write(master_, keys.data(), keys.size());
  }
  // Whether the pty's modes are a shell's again: lines and echo, as the pty began.
  bool Cooked() const {
    termios modes{};
    return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) != 0 &&
           (modes.c_lflag & ECHO) != 0;
  }

  // The wait status at the end, with the output read meanwhile (a full pty would block it).
  int Wait(std::chrono::milliseconds limit) {
    int status = -1;
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (pty_.Ended(status)) break;
      if (closed_)
        std::this_thread::sleep_for(10ms);
      else
        ReadUntil([] { return false; }, 20ms);
    }
    // What was still on its way.
    if (!closed_) ReadUntil([] { return false; }, 100ms);
    return status;
  }

  std::string Errors() const {
    std::ifstream in(errPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static testing_support::PtySize Size(int columns, int rows, bool pixels) {
    return {columns, rows, pixels ? columns * 8 : 0, pixels ? rows * 16 : 0};
  }
  static std::string ErrorsPath() {
    const auto stamp =
        std::to_string(getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    return (std::filesystem::temp_directory_path() / ("glowbug-answers-" + stamp)).string();
  }
  static testing_support::PtyStart Start(const testing_support::PtySize& size,
                                         const std::string& errPath) {
    testing_support::PtyStart start =
        testing_support::InTerminal({GLOWBUG_PATH, "--verbose"}, size);
    start.stderrPath = errPath;
    // A crash on purpose is no core file.
    start.noCoreFile = true;
    return start;
  }

  Rounds rounds_;
  std::chrono::milliseconds delay_;
  // The rounds asked so far, how far the output was searched for them, the answers due.
  size_t asked_ = 0, scanned_ = 0;
  std::vector<std::pair<Clock::time_point, std::string>> due_;
  std::string errPath_;
  testing_support::PtyChild pty_;
  const int master_;
  bool closed_ = false;
  Clock::time_point start_;
  std::string out_;
};

// The start of a sixel image and of the kitty picture's transmission.
constexpr const char* SixelStart = "\x1bP9;1q";
constexpr const char* KittyStart = "\x1b_Ga=T";

// The cursor position sequence just before `at`, or empty.
std::string CursorMoveBefore(const std::string& s, size_t at) {
  const size_t csi = s.rfind("\x1b[", at);
  if (csi == std::string::npos || at == 0 || s[at - 1] != 'H') return "";
  return s.substr(csi, at - csi);
}

// The questions in two rounds: the sixel area (XTSMGRAPHICS) only of a terminal whose first
// answers leave sixel open, and the picture each terminal's answers choose.
struct QuestionCase {
  const char* name;
  Rounds answers;
  bool pixelsInSize;
  bool asksSixelArea;
  const char* picture;  // none: text
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
  *out << c.name;
}

class StartUpQuestions : public testing::TestWithParam<QuestionCase> {};

TEST_P(StartUpQuestions, AskTheSixelAreaOnlyWhereSixelIsOpen) {
  const QuestionCase& c = GetParam();
  AnsweringTerminal t(125, 41, c.answers, 0ms, c.pixelsInSize);
  ASSERT_TRUE(t.started());
  const std::string textFrame = "\x1b[0m\x1b[2J";
  if (c.picture != nullptr) {
    EXPECT_TRUE(t.ReadUntilText(c.picture, 10s)) << t.Errors();
  } else {
    ASSERT_TRUE(t.ReadUntilText(textFrame, 10s));
    t.ReadUntil([] { return false; }, 500ms);
  }
  t.Signal(SIGTERM);
  t.Wait(10s);
  EXPECT_EQ(AskedSixelArea(t.out()), c.asksSixelArea);
  for (const char* picture : {KittyStart, SixelStart}) {
    if (c.picture == nullptr || std::string(picture) != c.picture) {
      EXPECT_EQ(t.out().find(picture), std::string::npos) << "a picture not chosen went out";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpQuestions,
    testing::Values(
        QuestionCase{"kitty", Kitty, true, false, KittyStart},
        QuestionCase{"sixel", Sixel, true, true, SixelStart},
        // Nothing but the sixel area tells the size in pixels.
        QuestionCase{
            "sixel_sized_by_its_area", {"\x1b[?63;4c", SixelAreaAnswer}, false, true, SixelStart},
        QuestionCase{"no_pictures", {"\x1b[?62;22c"}, true, false, nullptr},
        QuestionCase{"kitty_graphics_and_sixel",
                     {"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4c"},
                     true,
                     false,
                     KittyStart}),
    testing_support::CaseName<QuestionCase>);

// A fault in picture mode: the emergency path takes the picture away as well as the modes.
struct CrashCase {
  const char* name;
  int signal;
  bool kitty;
};

class CrashInPictureMode : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashInPictureMode, TakesThePictureAway) {
  const CrashCase& c = GetParam();
  AnsweringTerminal t(125, 41, c.kitty ? Kitty : Sixel, 0ms);
  ASSERT_TRUE(t.started());
  const char* start = c.kitty ? KittyStart : SixelStart;
  ASSERT_TRUE(t.ReadUntilText(start, 10s)) << "no picture went out";
  // The logo is drawn whole before the band starts; the fault comes during the show.
  t.ReadUntil([] { return false; }, 300ms);
  const size_t before = t.out().size();
  t.Signal(c.signal);
  const int status = t.Wait(10s);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  const std::string after = t.out().substr(before);
  if (c.kitty) {
    EXPECT_NE(after.find("\x1b_Ga=d,d=I,"), std::string::npos) << "the kitty image stayed";
  } else {
    // Every cell row of the picture erased: as many ECH as the picture has rows, each after a
    // move into it.
    const size_t image = t.out().find(SixelStart);
    const std::string at = CursorMoveBefore(t.out(), image);
    ASSERT_FALSE(at.empty());
    EXPECT_NE(after.find(at + "\x1b["), std::string::npos) << "the first row not erased";
    size_t erases = 0;
    for (size_t i = after.find('X'); i != std::string::npos; i = after.find('X', i + 1))
      erases += i > 0 && std::isdigit(static_cast<unsigned char>(after[i - 1]));
    EXPECT_EQ(erases, 25u) << "the picture is 25 cell rows at 16 pixels a row";
  }
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos) << "the cursor stayed hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrashInPictureMode,
    testing::Values(CrashCase{"segv_kitty", SIGSEGV, true}, CrashCase{"segv_sixel", SIGSEGV, false},
                    CrashCase{"abrt_kitty", SIGABRT, true}, CrashCase{"bus_sixel", SIGBUS, false},
                    CrashCase{"fpe_kitty", SIGFPE, true}, CrashCase{"ill_sixel", SIGILL, false},
                    CrashCase{"trap_kitty", SIGTRAP, true}, CrashCase{"sys_sixel", SIGSYS, false}),
    testing_support::CaseName<CrashCase>);

// After every sixel image the cursor goes back inside the picture, to its top-left cell: a
// terminal that shrinks then keeps the rows above the cursor out of its scrollback.
TEST(SixelCursor, RestsInsideThePicture) {
  AnsweringTerminal t(125, 41, Sixel, 0ms);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.ReadUntilText(SixelStart, 10s));
  // The logo, then a few of the band's strips.
  t.ReadUntil([] { return false; }, 1500ms);
  t.Signal(SIGTERM);
  t.Wait(10s);
  const std::string& s = t.out();
  const std::string home = CursorMoveBefore(s, s.find(SixelStart));
  ASSERT_FALSE(home.empty());
  int images = 0;
  for (size_t at = s.find(SixelStart); at != std::string::npos; at = s.find(SixelStart, at + 1)) {
    const size_t end = s.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    ++images;
    EXPECT_EQ(s.compare(end + 2, home.size(), home), 0)
        << "image " << images
        << " leaves the cursor elsewhere: " << testing::PrintToString(s.substr(end + 2, 12));
  }
  EXPECT_GT(images, 1) << "no strip of the band";
}

// Answers that come after the start-up wait: text first, within the wait, then the picture.
struct LateCase {
  const char* name;
  Rounds answers;
  const char* picture;
};

void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.name;
}

class LateAnswers : public testing::TestWithParam<LateCase> {};

TEST_P(LateAnswers, TextFirstThenThePicture) {
  const LateCase& c = GetParam();
  // A 600 ms round trip, as over ssh from far away.
  AnsweringTerminal t(125, 41, c.answers, 700ms);
  ASSERT_TRUE(t.started());
  const std::string textFrame = "\x1b[0m\x1b[2J";
  ASSERT_TRUE(t.ReadUntilText(textFrame, 10s));
  EXPECT_LT(t.SecondsSinceStart(), 2.0) << "the first frame waited for the answers";
  const size_t firstFrame = t.out().find(textFrame);
  EXPECT_EQ(t.out().find(c.picture), std::string::npos) << "a picture before the answers";
  ASSERT_TRUE(t.ReadUntilText(c.picture, 10s, firstFrame)) << "the picture never came";
  t.Signal(SIGTERM);
  const int status = t.Wait(10s);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_NE(t.Errors().find("came after the start-up wait"), std::string::npos) << t.Errors();
  // The first round, late, leaves sixel open or not: the second follows it or never goes.
  EXPECT_EQ(AskedSixelArea(t.out()), c.answers.size() > 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LateAnswers,
                         testing::Values(LateCase{"kitty", Kitty, KittyStart},
                                         LateCase{"sixel", Sixel, SixelStart}),
                         testing_support::CaseName<LateCase>);

// Fewer cells than 80x25: kitty's picture is scaled into them; where cells are drawn, one
// line says what is needed and the show waits until the terminal has it.
TEST(SmallTerminal, KittyScalesThePictureIntoIt) {
  AnsweringTerminal t(60, 20, Kitty, 0ms);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.ReadUntilText(KittyStart, 10s));
  ASSERT_TRUE(t.ReadUntilText("\x1b\\", 5s, t.out().find(KittyStart)));
  t.Signal(SIGTERM);
  t.Wait(10s);
  const size_t at = t.out().find(KittyStart);
  int columns = 0, rows = 0;
  const size_t c = t.out().find(",c=", at);
  ASSERT_NE(c, std::string::npos);
  ASSERT_EQ(std::sscanf(t.out().c_str() + c, ",c=%d,r=%d", &columns, &rows), 2);
  EXPECT_LE(columns, 60);
  EXPECT_LE(rows, 20);
  EXPECT_EQ(t.out().find("glowbug needs"), std::string::npos);
}

struct SmallCase {
  const char* name;
  int columns, rows;
  Rounds answers;
};

void PrintTo(const SmallCase& c, std::ostream* out) {
  *out << c.name;
}

class SmallTerminal : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallTerminal, NoticeAndWaitUntilBigEnough) {
  const SmallCase& c = GetParam();
  AnsweringTerminal t(c.columns, c.rows, c.answers, 0ms);
  ASSERT_TRUE(t.started());
  const std::string notice = "glowbug needs 80x25 cells; this terminal has " +
                             std::to_string(c.columns) + "x" + std::to_string(c.rows);
  ASSERT_TRUE(t.ReadUntilText(notice.substr(0, static_cast<size_t>(c.columns)), 10s)) << t.out();
  // Held: nothing of the show in the next second.
  const size_t held = t.out().size();
  t.ReadUntil([] { return false; }, 1000ms);
  EXPECT_EQ(t.out().size(), held) << testing::PrintToString(t.out().substr(held, 200));
  // Big enough: the whole screen is drawn, the logo's first row among it.
  t.Resize(80, 25);
  EXPECT_TRUE(t.ReadUntilText("\x1b[0m\x1b[2J", 5s, held));
  EXPECT_TRUE(t.ReadUntilText("\x1b[25;", 5s, held)) << "the band's rows not drawn";
  // A shrink during the show holds it again.
  const size_t shown = t.out().size();
  t.Resize(80, 24);
  EXPECT_TRUE(t.ReadUntilText("this terminal has 80x24", 5s, shown));
  t.Signal(SIGTERM);
  const int status = t.Wait(10s);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmallTerminal,
    testing::Values(SmallCase{"text_short", 80, 20, {"\x1b[?62;c"}},
                    SmallCase{"text_narrow", 60, 30, {"\x1b[?62;c"}},
                    // Sixel cannot scale: 40 columns of 8 pixels hold no 720-dot picture.
                    SmallCase{"sixel_narrow", 40, 30, Sixel}),
    testing_support::CaseName<SmallCase>);

// While the notice holds the show, Ctrl-C (the byte, or a kitty key report) and a SIGINT end
// the run as SIGINT ends a process, the terminal put back; every other key waits for the show.
struct HoldCase {
  const char* name;
  Rounds answers;
  const char* typed;
  int signal;  // sent, or 0
  bool ends;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class HeldShow : public testing::TestWithParam<HoldCase> {};

TEST_P(HeldShow, EndsOnCtrlCOnly) {
  const HoldCase& c = GetParam();
  AnsweringTerminal t(80, 20, c.answers, 0ms);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.ReadUntilText("this terminal has 80x20", 10s)) << t.out();
  const size_t held = t.out().size();
  t.Type(c.typed);
  if (c.signal != 0) t.Signal(c.signal);
  if (c.ends) {
    const int status = t.Wait(5s);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_NE(t.out().find("\x1b[?25h", held), std::string::npos) << "the cursor stayed hidden";
    EXPECT_TRUE(t.Cooked()) << "the terminal stayed raw";
    return;
  }
  t.ReadUntil([] { return false; }, 1000ms);
  EXPECT_EQ(t.out().size(), held) << testing::PrintToString(t.out().substr(held, 200));
  t.Signal(SIGTERM);
  const int status = t.Wait(10s);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "a key ended the hold";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldShow,
    testing::Values(
        HoldCase{"ctrl_c", {"\x1b[?62;c"}, "\x03", 0, true},
        HoldCase{"ctrl_c_after_other_keys", {"\x1b[?62;c"}, "ab\x03", 0, true},
        HoldCase{"ctrl_c_as_a_kitty_key_report", {"\x1b[?0u\x1b[?62;c"}, "\x1b[99;5u", 0, true},
        HoldCase{"sigint", {"\x1b[?62;c"}, "", SIGINT, true},
        HoldCase{"other_keys", {"\x1b[?62;c"}, "c\x1c\x1b[99;7u\x1a", 0, false}),
    testing_support::CaseName<HoldCase>);

}  // namespace
