/*
 * Turns a run's screens into timed lines of terminal output. One encoder serves the whole
 * recording and remembers what the terminal shows, so an event holds only the change from the
 * screen before and makes sense only in order. Take adds event lines to a temporary file; End
 * writes the header, copies those lines behind it and adds a closing event. Event times count from
 * the first Take, which therefore has to come before End.
 */
#include "hosts/record/cast_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "hosts/record/timeline.h"

namespace record {
namespace {

// Seconds to the microsecond, as asciicast's times are written: "12.345678".
std::string Seconds(uint64_t us) {
  char text[32];
  // The fraction is padded to six digits: 1000050 us gives "1.000050", where without the padding
  // it would read "1.50".
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(us / 1000000),
                static_cast<unsigned long long>(us % 1000000));
  return text;
}

void WriteLine(files::OutputFile& out, const std::string& line) {
  out.Write(line.data(), line.size());
  out.Write("\n", 1);
}

// An event's line, its newline included.
std::string Event(uint64_t us, std::string_view bytes) {
  return "[" + Seconds(us) + ", \"o\", " + JsonString(bytes) + "]\n";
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
    // Where char is signed, UTF-8 bytes are negative and would pass for control bytes below 20h.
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

CastWriter::CastWriter(files::OutputFile& out)
    : out_(out), eventsFile_(std::tmpfile()), encoder_(CastTraits()) {
  // Throwing here means the destructor never runs, so fclose does not meet a null pointer.
  if (eventsFile_ == nullptr)
    throw std::runtime_error(std::string("a temporary file for the events: ") +
                             std::strerror(errno));
  encoder_.SetTerminalSize(Mode3Columns, Mode3Rows);
}

CastWriter::~CastWriter() {
  std::fclose(eventsFile_);
}

void CastWriter::Take(const Snapshot& shot) {
  if (!started_) origin_ = shot.us;
  started_ = true;
  bytes_.clear();
  const render::Cursor& c = shot.screen.cursor;
  // The look goes first, since Encode works out the cells' colours and blink from it.
  encoder_.SetLook(shot.screen.palette, shot.screen.blink);
  encoder_.Encode(shot.screen.cells.data(), terminal::ScreenCursor{c.row, c.column, !c.hidden},
                  bytes_);
  // Skipping a screen shifts nothing: each event carries its own time from the origin, not a delay
  // after the last.
  if (bytes_.empty()) return;
  const std::string line = Event(shot.us - origin_, bytes_);
  if (std::fwrite(line.data(), 1, line.size(), eventsFile_) != line.size())
    throw std::runtime_error(std::string("the temporary file for the events: ") +
                             std::strerror(errno));
  ++events_;
}

void CastWriter::End(uint64_t endUs) {
  const uint64_t end = RecordingEnd(endUs);
  WriteLine(out_, "{\"version\": 2, \"width\": " + std::to_string(Mode3Columns) + ", \"height\": " +
                      std::to_string(Mode3Rows) + ", \"duration\": " + Seconds(end - origin_) +
                      ", \"title\": \"Glowbug\", \"env\": {\"TERM\": \"xterm-256color\"}}");
  // A stream that was being written needs a repositioning before it may be read.
  std::rewind(eventsFile_);
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, eventsFile_)) > 0) out_.Write(buffer, n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(eventsFile_))
    throw std::runtime_error(std::string("the temporary file for the events: ") +
                             std::strerror(errno));
  // The terminal's own colours again, as the terminal host leaves them; the final screen
  // stays until then.
  const std::string last = Event(end - origin_, "\x1b[0m");
  out_.Write(last.data(), last.size());
  ++events_;
}

}  // namespace record
