// Prints every service call and frame of a run as JSON Lines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/trace/json_line.h"
#include "hosts/trace/program_state.h"
#include "platform/pc/machine.h"

namespace trace {

// A line the output did not take (a full disk, /dev/full): the run stops, since nobody can
// read the rest; `error` is the errno of the write.
struct OutputLost {
  int error;
};

class TraceTap final : public pc::Tap {
 public:
  TraceTap(std::FILE* out, bool vramAtWaits);
  // The show's title set, named "title" (the built-in one unless this is called).
  void SetTitleSet(const uint8_t* glyphs) { titleSet_ = glyphs; }
  // The vectors the end must put back, as the machine holds them before the program runs.
  void RecordStartVectors(const pc::Machine& machine);

  void Interrupt(const pc::Machine&, uint8_t vector, const Registers& in) override;
  void PortRead(const pc::Machine&, uint16_t port, uint8_t value) override;
  void PortWrite(const pc::Machine&, uint16_t port, uint8_t value) override;
  void Copy(const pc::Machine&, FarPtr source, FarPtr destination, uint16_t count) override;
  void Fill(const pc::Machine&, FarPtr destination, uint16_t count, uint8_t value) override;
  void Console(const pc::Machine&, uint8_t operation, const char* text, uint16_t length,
               uint8_t value) override;
  void Wait(const pc::Machine&, uint32_t microseconds) override;
  void StandardOutput(const pc::Machine&, const uint8_t* data, uint16_t length) override;
  void KeyByte(const pc::Machine&, uint8_t byte) override;
  void Raised(const pc::Machine&, uint8_t vector) override;
  void Exit(const pc::Machine&, uint8_t code) override;
  void Limit(const pc::Machine&);

 private:
  void Emit(std::string line);
  std::FILE* out_;
  bool vramAtWaits_;
  std::array<FarPtr, ProgramSavedVectors> startVectors_{};
  const uint8_t* titleSet_ = nullptr;
};

// "title", "text" or "other": which of the program's character sets the VGA holds, the
// show's own title set (`titleSet`, when not null) named "title" too.
const char* FontName(const pc::Machine& machine, const uint8_t* titleSet = nullptr);
std::string CursorJson(const pc::Machine& machine);
// The VGA's colours, blink, cell width, clock select and panning as "vga", when any differs
// from what a mode 3 set programs: a show that changes none of them traces as before.
void AddVgaLook(JsonLine& line, const pc::Machine& machine);

}  // namespace trace
