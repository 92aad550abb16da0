/*
 * Writes a line of JSON for each event the machine reports through the pc::Tap hooks. A hook
 * starts its line with At, which puts the event and the virtual time first, adds its own fields
 * and hands the finished text to Emit, the one place that writes. Wait and Exit also describe the
 * screen, through CursorJson, FontName and AddVgaLook. RecordStartVectors must run before the
 * program does, since Exit compares the vectors it finds with those kept then.
 */
#include "hosts/trace/trace_tap.h"

#include <cerrno>
#include <cstring>

#include "hosts/trace/json_line.h"
#include "hosts/trace/known_fonts.h"
#include "hosts/trace/program_state.h"

namespace trace {

namespace {

constexpr int TraceVramBytes = 8192;  // B800:0000-1FFF: the page and what lies behind it

// Segment and offset stay apart, so B800:0010 and B801:0000 read differently though both are
// linear B8010h.
std::string FarText(FarPtr at) {
  return HexString(at.Segment, 4) + ":" + HexString(at.Offset, 4);
}

FarPtr VectorOf(const pc::Machine& m, uint8_t vector) {
  return m.memory().Vector(vector);
}

// "60" for the keyboard controller, "3c4" for the VGA's.
int PortDigits(uint16_t port) {
  return port < 0x100 ? 2 : 3;
}

JsonLine At(std::string_view event, const pc::Machine& m) {
  JsonLine line(event);
  line.Millis("t", m.Now());
  return line;
}

}  // namespace

// A set matches only if all 256 glyphs of 16 bytes are equal; the glyphs lie packed, so code 65
// starts at byte 1040. The caller's title set is tried first and wins over a known font with the
// same glyphs.
const char* FontName(const pc::Machine& m, const uint8_t* titleSet) {
  const auto holds = [&m](const uint8_t* glyphs) {
    for (int code = 0; code < 256; ++code)
      if (std::memcmp(m.vga().Glyph(code), glyphs + code * 16, 16) != 0) return false;
    return true;
  };
  if (titleSet != nullptr && holds(titleSet)) return "title";
  for (const KnownFont& font : KnownFonts())
    if (holds(font.glyphs)) return font.name;
  return "other";
}

// The text goes into a line through Raw, so it must be valid JSON by itself; its numbers, booleans
// and hex digits need no escaping.
std::string CursorJson(const pc::Machine& m) {
  const pc::CursorState c = m.Cursor();
  return "{\"row\":" + std::to_string(c.row) + ",\"col\":" + std::to_string(c.column) +
         ",\"start\":" + std::to_string(c.start) + ",\"end\":" + std::to_string(c.end) +
         ",\"hidden\":" + (c.hidden ? "true" : "false") + ",\"type\":\"" + HexString(c.type, 4) +
         "\"}";
}

void AddVgaLook(JsonLine& line, const pc::Machine& m) {
  const pc::Vga& vga = m.vga();
  // A freshly made Vga serves as the reference for mode 3. Nothing is added to the line when the
  // colours and the four registers compared below all equal its own.
  const pc::Vga mode3;
  const std::array<uint8_t, 48> colours = vga.TextColours();
  if (colours == mode3.TextColours() && vga.attributeMode == mode3.attributeMode &&
      vga.clockingMode == mode3.clockingMode && vga.miscOutput == mode3.miscOutput &&
      vga.pelPanning == mode3.pelPanning)
    return;
  std::string hex;
  // Two digits a byte, so the 48 bytes make a string of 96 digits.
  for (const uint8_t c : colours) hex += HexString(c, 2);
  line.Raw("vga", "{\"colours\":\"" + hex + "\",\"blink\":" + (vga.Blinking() ? "true" : "false") +
                      ",\"dots\":" + std::to_string(vga.CellDots()) + ",\"misc\":\"" +
                      HexString(vga.miscOutput, 2) +
                      "\",\"panning\":" + std::to_string(vga.pelPanning) + "}");
}

TraceTap::TraceTap(std::FILE* out, bool vramAtWaits) : out_(out), vramAtWaits_(vramAtWaits) {}

// Entry `i` belongs to ProgramSavedVector(i); Exit walks the same order.
void TraceTap::RecordStartVectors(const pc::Machine& m) {
  for (size_t i = 0; i < startVectors_.size(); ++i)
    startVectors_[i] = VectorOf(m, ProgramSavedVector(i));
}

void TraceTap::Emit(std::string line) {
  // With items of one byte fwrite returns the bytes taken, so any smaller count is a lost line.
  // The stream may buffer, so the failure can show at a later line than the one that did not fit.
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) throw OutputLost{errno};
}

void TraceTap::Interrupt(const pc::Machine& m, uint8_t vector, const Registers& r) {
  Emit(At("int", m)
           .Hex("n", vector, 2)
           .Hex("ax", r.AX, 4)
           .Hex("bx", r.BX, 4)
           .Hex("cx", r.CX, 4)
           .Hex("dx", r.DX, 4)
           .Hex("si", r.SI, 4)
           .Hex("di", r.DI, 4)
           .Hex("bp", r.BP, 4)
           .Hex("ds", r.DS, 4)
           .Hex("es", r.ES, 4)
           .Finish());
}

void TraceTap::PortRead(const pc::Machine& m, uint16_t port, uint8_t value) {
  Emit(At("in", m).Hex("port", port, PortDigits(port)).Hex("value", value, 2).Finish());
}

void TraceTap::PortWrite(const pc::Machine& m, uint16_t port, uint8_t value) {
  Emit(At("out", m).Hex("port", port, PortDigits(port)).Hex("value", value, 2).Finish());
}

void TraceTap::Copy(const pc::Machine& m, FarPtr source, FarPtr destination, uint16_t count) {
  Emit(At("copy", m)
           .Field("src", FarText(source))
           .Field("dst", FarText(destination))
           .Number("n", count)
           .Finish());
}

void TraceTap::Fill(const pc::Machine& m, FarPtr destination, uint16_t count, uint8_t value) {
  Emit(At("fill", m)
           .Field("dst", FarText(destination))
           .Number("n", count)
           .Hex("value", value, 2)
           .Finish());
}

void TraceTap::Console(const pc::Machine& m, uint8_t operation, const char* text, uint16_t length,
                       uint8_t value) {
  JsonLine line = At("console", m);
  // `text` is read only for a write and `value` only for a text colour. Any operation not named
  // here is traced as "lineend", so a new one needs its own case.
  switch (operation) {
    case ConsoleClear:
      line.Field("op", "clear");
      break;
    case ConsoleTextColor:
      line.Field("op", "textcolor").Hex("arg", value, 2);
      break;
    case ConsoleWrite:
      line.Field("op", "write").Field("arg", std::string_view(text, length));
      break;
    default:
      line.Field("op", "lineend");
      break;
  }
  Emit(line.Finish());
}

void TraceTap::Wait(const pc::Machine& m, uint32_t microseconds) {
  JsonLine line = At("wait", m);
  // These calls change `line` itself, so the look and the video memory can still be added to it
  // below.
  line.Millis("ms", microseconds)
      .Raw("cursor", CursorJson(m))
      .Field("font", FontName(m, titleSet_))
      .Hex("attr", ProgramTextAttr(), 2);
  AddVgaLook(line, m);
  if (vramAtWaits_) line.Bytes("vram", m.TextPage(), TraceVramBytes);
  Emit(line.Finish());
}

void TraceTap::StandardOutput(const pc::Machine& m, const uint8_t* data, uint16_t length) {
  Emit(At("stdout", m)
           .Field("data", std::string_view(reinterpret_cast<const char*>(data), length))
           .Finish());
}

void TraceTap::KeyByte(const pc::Machine& m, uint8_t byte) {
  Emit(At("key", m).Hex("byte", byte, 2).Finish());
}

void TraceTap::Raised(const pc::Machine& m, uint8_t vector) {
  Emit(At("raise", m).Hex("n", vector, 2).Finish());
}

void TraceTap::Exit(const pc::Machine& m, uint8_t code) {
  bool restored = true;
  for (size_t i = 0; i < startVectors_.size(); ++i) {
    const FarPtr now = VectorOf(m, ProgramSavedVector(i));
    // Segment and offset must each match: another pair that reaches the same address counts as not
    // restored.
    restored = restored && now.Segment == startVectors_[i].Segment &&
               now.Offset == startVectors_[i].Offset;
  }
  // Any vector left pointing into the program's segment jumps into freed memory once the
  // process is gone, whoever loads there next.
  std::string intoProgram = "[";
  // Widened to 32 bits before the multiplication. A segment of 1000h, for example, would cover
  // 10000h up to 1FFFFh.
  constexpr uint32_t ProgramStart = uint32_t{pc::Memory::ProgramSegment} * 16;
  for (int n = 0; n < 256; ++n) {
    // Compared as linear addresses, because a vector can reach the program's memory through
    // another segment value: 0FFF:0015 and 1000:0005 are both 10005h.
    const uint32_t at = pc::Memory::Linear(VectorOf(m, static_cast<uint8_t>(n)));
    if (at < ProgramStart || at >= ProgramStart + 0x10000) continue;
    // More than the opening bracket means an entry is already there. Vectors 21h and 23h give
    // ["21","23"], none gives [].
    if (intoProgram.size() > 1) intoProgram += ",";
    intoProgram += "\"" + HexString(static_cast<uint32_t>(n), 2) + "\"";
  }
  intoProgram += "]";
  JsonLine line = At("exit", m);
  AddVgaLook(line, m);
  // The video memory is written here whatever vramAtWaits_ says, so the final screen is in the
  // trace even without --vram.
  Emit(line.Number("code", code)
           .Bool("vectors_restored", restored)
           .Raw("vectors_into_program", intoProgram)
           .Bool("break_seen", ProgramBreakSeen())
           .Number("keys_pending", m.KeysPending())
           .Hex("attr", ProgramTextAttr(), 2)
           .Raw("cursor", CursorJson(m))
           .Field("font", FontName(m, titleSet_))
           .Bytes("vram", m.TextPage(), TraceVramBytes)
           .Finish());
}

// Carries the time alone; the vectors and the screen are reported by Exit.
void TraceTap::Limit(const pc::Machine& m) {
  Emit(At("limit", m).Finish());
}

}  // namespace trace
