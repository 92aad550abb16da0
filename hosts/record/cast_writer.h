// The recording as an asciicast v2 file (asciinema's format: a JSON header line, then one
// [seconds, "o", text] line per output): the terminal host's own bytes for an 80x25 terminal
// in 24-bit colour, from common/terminal_text's frame encoder, at every snapshot's virtual
// time. A terminal draws the text itself (its own glyphs for code page 437, its own blink and
// cursor), so a snapshot gives one event and blink turns none; snapshots whose cells and
// cursor a terminal shows alike (a change of font alone) give no event.
#pragma once

#include <cstdint>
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

// Writes the whole cast of `recording` to `out`; times are seconds from RecordingStart, to
// the microsecond. The last event, at RecordingEnd, puts the terminal's colours back and
// makes the cast last as long as the show. Returns the number of events.
uint64_t WriteCast(files::OutputFile& out, const Recording& recording);

}  // namespace record
