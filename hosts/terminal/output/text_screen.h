// The show as text cells: the machine's page through the frame encoder, in the colours,
// character set and modes the terminal has.
#pragma once

#include "common/terminal_text/frame_encoder.h"
#include "hosts/terminal/output/screen_output.h"

namespace terminal {

class TextScreen : public ScreenOutput {
 public:
  TextScreen(const EncoderTraits& traits, int columns, int rows);

  void Present(const pc::Machine& machine, std::string& out) override;
  void Invalidate() override { encoder_.Invalidate(); }
  void SetTerminalSize(int columns, int rows) override;
  void Remove(std::string&) override { encoder_.Invalidate(); }
  bool NeedsWholeGrid() const override { return true; }
  std::unique_ptr<ScreenOutput> Copy() const override;
  bool SameState(const ScreenOutput& other) const override;

 protected:
  FrameEncoder encoder_;
  // The terminal's own 16 colours are the VGA's now (its palette set to them): the encoder
  // names each by its number rather than by the nearest of the default ones.
  bool coloursInTerminal_ = false;
};

}  // namespace terminal
