// The recording as an asciicast v2 file (asciinema's format: a JSON header line, then one
// [seconds, "o", text] line per output): the terminal host's own bytes for an 80x25 terminal
// in 24-bit colour, from common/terminal_text's frame encoder, at every snapshot's virtual
// time. A terminal draws the text itself (its own glyphs for code page 437, its own blink and
// cursor), so a snapshot gives one event and blink turns none; snapshots whose cells and
// cursor a terminal shows alike (a change of font alone) give no event.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/files/output_file.h"
#include "common/terminal_text/frame_encoder.h"
#include "hosts/record/capture.h"

namespace record {

// The terminal the cast is made for: 80x25, 24-bit colour, UTF-8, blinking text, no
// synchronized output (asciinema's players draw each event whole anyway).
terminal::EncoderTraits CastTraits();

// `text` as a JSON string, quotes included: control bytes as \u00XX, UTF-8 as it is.
std::string JsonString(std::string_view text);

// The cast of the screens as they come; times are seconds from the first screen, to the
// microsecond. The last event, at the recording's end, puts the terminal's colours back and
// makes the cast last as long as the show. The header, which says the duration, comes first
// in the file and is known last: the events wait in an unnamed temporary file until then.
class CastWriter : public ScreenSink {
 public:
  explicit CastWriter(files::OutputFile& out);
  ~CastWriter() override;
  CastWriter(const CastWriter&) = delete;
  CastWriter& operator=(const CastWriter&) = delete;
  void Take(const Snapshot& shot) override;
  // Writes the header, the events and the last one to `out`.
  void End(uint64_t endUs) override;
  // The events written, the last one among them.
  uint64_t Events() const { return events_; }

 private:
  files::OutputFile& out_;
  std::FILE* eventsFile_ = nullptr;
  terminal::FrameEncoder encoder_;
  std::string bytes_;
  uint64_t origin_ = 0;
  bool started_ = false;
  uint64_t events_ = 0;
};

}  // namespace record
