#include "hosts/terminal/session/show_session.h"

#include "hosts/terminal/output/picture/picture_screen.h"
#include "hosts/terminal/output/text_screen.h"
#include "platform/vga_mode3.h"

namespace terminal {

namespace {

EncoderTraits TraitsOf(const TerminfoFacts& facts, bool linuxColours) {
  EncoderTraits t;
  t.depth = linuxColours ? ColourDepth::LinuxConsole : ChooseColourDepth(facts.colour);
  // A VT blinks and erases in the background colour whatever terminfo says.
  t.blink = facts.blink || linuxColours;
  // Erases fill with the background colour, never with reverse video.
  t.bce = (facts.bce || linuxColours) && !facts.noColour;
  t.utf8 = facts.utf8;
  if (!facts.utf8)
    t.lineDrawing =
        LineDrawingFrom(facts.enterLineDrawing, facts.exitLineDrawing, facts.lineDrawingPairs);
  t.monochrome = facts.noColour;
  return t;
}

bool IsPicture(GraphicsMode mode) {
  return mode == GraphicsMode::Kitty || mode == GraphicsMode::Sixel;
}

}  // namespace

ShowSession::ShowSession(const SessionSetup& setup, const TerminalSize& size)
    : setup_(setup), traits_(TraitsOf(setup.facts, setup.linuxColours)) {
  graphicsFacts_.multiplexer = setup.multiplexer;
  graphicsFacts_.noColour = setup.facts.noColour;
  graphicsFacts_.term = setup.facts.term;
  TakeSize(size);
  // Text until the answers choose: a console's cells at once, the plain ones when first
  // needed (a server asks many terminals at once, each output a screen's worth of memory).
  if (setup_.console) output_ = MakeOutput();
}

void ShowSession::TakeSize(const TerminalSize& size) {
  columns_ = size.columns;
  rows_ = size.rows;
  if (output_) Output().SetTerminalSize(columns_, rows_);
  GraphicsFacts& f = graphicsFacts_;
  f.columns = columns_;
  f.rows = rows_;
  f.ioctlWidth = size.pixelWidth;
  f.ioctlHeight = size.pixelHeight;
  const CellGrid& known = graphicsChoice_.grid;
  if (f.ioctlWidth == 0 && f.cellWidth == 0 && known.cellWidth > 0) {
    // Answers come once, at start; the cells keep their size when the window changes.
    f.windowWidth = columns_ * known.cellWidth;
    f.windowHeight = rows_ * known.cellHeight;
  }
}

std::unique_ptr<ScreenOutput> ShowSession::MakeOutput() const {
  const GraphicsChoice& c = graphicsChoice_;
  if (IsPicture(c.output)) return std::make_unique<PictureScreen>(c.output, c.layout);
  if (c.output == GraphicsMode::Cterm)
    return std::make_unique<CtermScreen>(setup_.cterm, columns_, rows_);
  // A console opened at start takes the program's font, whatever the text choice says.
  if (setup_.console) return setup_.console(traits_);
  return std::make_unique<TextScreen>(traits_, columns_, rows_);
}

void ShowSession::ChooseOutput(std::string& out) {
  const GraphicsChoice before = graphicsChoice_;
  graphicsChoice_ = ChooseGraphics(setup_.graphics, graphicsFacts_);
  const GraphicsChoice& now = graphicsChoice_;
  // The same output where nothing it depends on changed: a console keeps the font it loaded,
  // a picture stays in the terminal's memory; it is all drawn again.
  const bool same = !traitsChanged_ && now.output == before.output &&
                    (!IsPicture(now.output) || now.layout == before.layout);
  if (same) {
    Output().Invalidate();
  } else {
    Output().Remove(out);
    output_ = MakeOutput();
    traitsChanged_ = false;
  }
  ++outputChanges_;
}

void ShowSession::Ask(std::string& out) {
  // The picture questions go before the device attributes, which close the round.
  const GraphicsMode asked = setup_.graphics;
  askPictures_ = asked != GraphicsMode::Text && asked != GraphicsMode::Console &&
                 asked != GraphicsMode::Cterm &&
                 !(asked == GraphicsMode::Auto && !graphicsFacts_.multiplexer.empty());
  std::string questions(StartupQuestions);
  if (askPictures_ && questions.ends_with(DeviceAttributesQuestion))
    questions.insert(questions.size() - DeviceAttributesQuestion.size(), GraphicsQueries);
  out += questions;
}

bool ShowSession::Answered() const {
  return AnswersComplete(decoder_.replies(), rounds_);
}

bool ShowSession::AskNextRound(std::string& out) {
  if (rounds_ > 1 || !askPictures_) return false;
  TakeAnswers(decoder_.replies(), graphicsFacts_);
  if (!SixelLeftOpen(setup_.graphics, graphicsFacts_)) return false;
  rounds_ = 2;
  out += SixelAreaQuestions;
  return true;
}

void ShowSession::Feed(const uint8_t* bytes, size_t length, std::vector<Keystroke>& keys,
                       std::string& out) {
  decoder_.Feed(bytes, length, keys);
  // Both rounds share the one start-up wait: the first frame is never later for the second.
  if (!begun_) {
    if (Answered()) AskNextRound(out);
    return;
  }
  TakeLateAnswers(out);
}

void ShowSession::Begin(std::string& out) {
  begun_ = true;
  // The show starts now whatever came; answers still on their way are taken when they come.
  answersDue_ = !Answered();
  TakeStartAnswers(out);
  outputAtStart_ = graphicsChoice_.output;
}

void ShowSession::TakeStartAnswers(std::string& out) {
  const TerminalReplies& r = decoder_.replies();
  TakeAnswers(r, graphicsFacts_);
  const bool sync = r.syncMode == 1 || r.syncMode == 2;
  if (sync != traits_.sync) {
    traits_.sync = sync;
    traitsChanged_ = true;
  }
  ChooseOutput(out);
  if (r.kittyFlags >= 0 && !kitty_) {
    kitty_ = true;
    out += "\x1b[>" + std::to_string(KittyFlags) + "u";
  }
}

void ShowSession::TakeLateAnswers(std::string& out) {
  if (!answersDue_ || !Answered()) return;
  // A late first round may leave the sixel area to ask; what it tells counts meanwhile.
  answersDue_ = AskNextRound(out);
  TakeStartAnswers(out);
  const std::string after(GraphicsModeName(graphicsChoice_.output));
  lateNote_ = "the answers came after the start-up wait; ";
  if (graphicsChoice_.output == outputAtStart_)
    lateNote_ += after + " all along\n";
  else
    lateNote_ +=
        std::string(GraphicsModeName(outputAtStart_)) + " until then, " + after + " from then on\n";
}

void ShowSession::Resize(const TerminalSize& size, std::string& out) {
  TakeSize(size);
  ChooseOutput(out);
}

void ShowSession::Suspend(std::string& out) {
  // Nothing of the picture under the shell meanwhile; whatever runs meanwhile gets the
  // console's own characters, and the next frame loads the program's again.
  Output().Remove(out);
  out += ResetBytes();
}

void ShowSession::Resume(const TerminalSize& size, std::string& out) {
  // Whatever ran meanwhile may have changed the modes and the screen.
  if (kitty_) out += "\x1b[>" + std::to_string(KittyFlags) + "u";
  Resize(size, out);
}

void ShowSession::Present(const pc::Machine& machine, std::string& out) {
  Output().Present(machine, out);
}

void ShowSession::PresentLast(const pc::Machine& machine, std::string& out) {
  if (IsPicture(graphicsChoice_.output)) {
    Output().Remove(out);
    output_ = std::make_unique<TextScreen>(traits_, columns_, rows_);
    ++outputChanges_;
  }
  Present(machine, out);
}

bool ShowSession::TooSmall() const {
  // A picture the terminal scales fits any size; cells need the PC's 80x25.
  // Asked every frame: a dropped output is not made again for it.
  const bool wholeGrid = output_ ? output_->NeedsWholeGrid() : droppedNeedsWholeGrid_;
  return wholeGrid && (columns_ < Mode3Columns || rows_ < Mode3Rows);
}

std::string ShowSession::TooSmallNotice() const {
  std::string notice = "glowbug needs " + std::to_string(Mode3Columns) + "x" +
                       std::to_string(Mode3Rows) + " cells; this terminal has " +
                       std::to_string(columns_) + "x" + std::to_string(rows_);
  if (notice.size() > static_cast<size_t>(columns_)) notice.resize(static_cast<size_t>(columns_));
  return "\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + notice;
}

std::string ShowSession::ResetBytes() const {
  std::string bytes;
  if (traits_.sync) bytes += "\x1b[?2026l";
  if (kitty_) bytes += "\x1b[<u";
  // CTerm's cells never switch character sets (and CTerm takes no ESC ( at all).
  if (!traits_.utf8 && graphicsChoice_.output != GraphicsMode::Cterm)
    bytes += traits_.lineDrawing.exit;
  bytes += "\x1b[0m\x1b[?25h";
  return bytes;
}

std::string ShowSession::BelowTheShow(int rows) const {
  if (rows > Mode3Rows) return "\x1b[26H";
  return "\x1b[" + std::to_string(rows) + "H\r\n";
}

void ShowSession::End(bool atEnd, const TerminalSize& size, std::string& out) {
  // Whatever way out this is, no picture stays behind, and a console has its own font.
  Output().Remove(out);
  out += ResetBytes();
  // Below the picture, where the prompt does not run into it.
  if (!atEnd) out += BelowTheShow(size.rows);
}

std::string ShowSession::EmergencyBytes() const {
  // A fault takes the picture away as every other way out does, and leaves the prompt below.
  std::string bytes;
  Output().AppendRemovalBytes(bytes);
  bytes += ResetBytes();
  bytes += BelowTheShow(rows_);
  return bytes;
}

std::string ShowSession::Report() const {
  std::string s = DescribeGraphics(setup_.graphics, graphicsFacts_, graphicsChoice_);
  s += lateNote_;
  Output().Describe(s);
  return s;
}

}  // namespace terminal
