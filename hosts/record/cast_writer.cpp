/*
 * Turns the recorded screens into a text file of timed terminal output. WriteCast writes the
 * header line, then passes the snapshots in order through one FrameEncoder and wraps the bytes
 * each one gives in an event line; JsonString makes those bytes fit for JSON and Seconds formats
 * the times. Header and events count from the same origin, so the stated duration equals the
 * closing event's time.
 */
#include "hosts/record/cast_writer.h"

#include <cstdio>

#include "hosts/record/timeline.h"

namespace record {
namespace {

// Seconds to the microsecond, as asciicast's times are written: "12.345678".
std::string Seconds(uint64_t us) {
  char text[32];
  // The fraction is padded to six digits: 1000005 us gives "1.000005", where without the zeros it
  // would read as 1.5 s.
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(us / 1000000),
                static_cast<unsigned long long>(us % 1000000));
  return text;
}

void WriteLine(files::OutputFile& out, const std::string& line) {
  out.Write(line.data(), line.size());
  out.Write("\n", 1);
}

void WriteEvent(files::OutputFile& out, uint64_t us, std::string_view bytes) {
  WriteLine(out, "[" + Seconds(us) + ", \"o\", " + JsonString(bytes) + "]");
}

}  // namespace

terminal::EncoderTraits CastTraits() {
  terminal::EncoderTraits traits;
  traits.depth = terminal::ColourDepth::Direct24;
  traits.blink = true;
  traits.bce = true;
  traits.sync = false;
  traits.utf8 = true;
  return traits;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    // Unsigned, because where char is signed the UTF-8 bytes from 80h up would be negative and
    // pass the test for controls below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += c;
    }
  }
  json += '"';
  return json;
}

uint64_t WriteCast(files::OutputFile& out, const Recording& recording) {
  const uint64_t origin = RecordingStart(recording);
  const uint64_t end = RecordingEnd(recording);
  WriteLine(out, "{\"version\": 2, \"width\": " + std::to_string(Mode3Columns) + ", \"height\": " +
                     std::to_string(Mode3Rows) + ", \"duration\": " + Seconds(end - origin) +
                     ", \"title\": \"Glowbug\", \"env\": {\"TERM\": \"xterm-256color\"}}");
  terminal::FrameEncoder encoder(CastTraits());
  encoder.SetTerminalSize(Mode3Columns, Mode3Rows);
  std::string bytes;
  uint64_t events = 0;
  for (const Snapshot& shot : recording.snapshots) {
    bytes.clear();
    const render::Cursor& c = shot.screen.cursor;
    encoder.Encode(shot.screen.cells.data(), terminal::ScreenCursor{c.row, c.column, !c.hidden},
                   bytes);
    if (bytes.empty()) continue;
    WriteEvent(out, shot.us - origin, bytes);
    ++events;
  }
  // The terminal's own colours again, as the terminal host leaves them; the final screen
  // stays until then.
  WriteEvent(out, end - origin, "\x1b[0m");
  // The loop has not counted the closing event.
  return events + 1;
}

}  // namespace record
