// The one interface the terminal host draws through, chosen at start and again only when the
// terminal changes under it (a new size, answers that came late, a resume): text cells
// (text_screen.h), the Linux console with the program's own characters
// (console/console_screen.h), or a picture (picture/picture_screen.h). The host never asks
// which one it has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc/machine.h"

namespace terminal {

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  // The machine's screen as it is now: what changed since the last call, appended to `out`.
  virtual void Present(const pc::Machine& machine, std::string& out) = 0;
  // The terminal's screen is unknown (after a stop, a notice): the next Present draws all.
  virtual void Invalidate() = 0;
  // The terminal has `columns` x `rows` cells now.
  virtual void SetTerminalSize(int columns, int rows) = 0;
  // Nothing of this output left on the screen or in the terminal (a stop, the end); the
  // next Present puts it back.
  virtual void Remove(std::string& out) = 0;
  // The bytes Remove would send now, prepared for a fatal fault's handler, which may not
  // build them; empty where the reset of the modes is enough.
  virtual void AppendRemovalBytes(std::string& /*out*/) const {}
  // Cells need the PC's 80x25; a picture the terminal scales fits any size.
  virtual bool NeedsWholeGrid() const = 0;
  // The next moment the screen changes with no step of the program, where this output draws
  // the VGA's blink itself; UINT64_MAX where the terminal blinks.
  virtual uint64_t NextChange(const pc::Machine& /*machine*/, uint64_t /*now*/) const {
    return UINT64_MAX;
  }
  // A copy in the same state, where the bytes depend only on the screens given (text cells):
  // one output can then draw for many terminals of one kind. Null where it cannot.
  virtual std::unique_ptr<ScreenOutput> Copy() const { return nullptr; }
  // `other` is of the same kind and believes the same of its terminal: the same screens from
  // here give the same bytes.
  virtual bool SameState(const ScreenOutput& /*other*/) const { return false; }
  // Lines for --verbose, and a line for standard error once the terminal is restored.
  virtual void Describe(std::string& /*report*/) const {}
  virtual std::string Notice() const { return ""; }
  // A console that refused its own font back at the end still shows the program's.
  virtual bool KeptTheShowsFont() const { return false; }
};

}  // namespace terminal
