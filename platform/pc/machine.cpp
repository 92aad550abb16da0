#include "platform/pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/bios_data.h"
#include "platform/pc/services.h"

namespace pc {

namespace {

Machine* CurrentMachine = nullptr;
bool ProgramHasRun = false;

// Where the vectors point at power-on: the BIOS's handlers in its ROM segment, DOS's in its
// kernel segment. The address tells the machine which built-in service an INT reaches.
constexpr uint16_t RomSegment = 0xF000;
constexpr uint16_t RomVectorBase = 0x1000;
constexpr uint16_t DosSegment = 0x00C0;
constexpr FarPtr ParentReturn{DosSegment, 0x0400};  // INT 22h: where the shell goes on

bool IsDosVector(int vector) {
  return vector >= 0x20 && vector <= 0x2F;
}

FarPtr PowerOnVector(int vector) {
  if (IsDosVector(vector)) return FarPtr{DosSegment, static_cast<uint16_t>(vector * 4)};
  return FarPtr{RomSegment, static_cast<uint16_t>(RomVectorBase + vector * 4)};
}

// GLOWBUG.COM's entry refuses a 286 in 8086 code before any compiled code runs, since clang's
// -m16 code needs a 386 (platform/dos/start.S): the same words and code here, so that both
// platforms agree (docs/differences.md); held by ProcessorCheck/Cpu286. An 8086 meets the
// program's own refusal.
[[noreturn]] void RefuseA286() {
  static const char reason[] = "CPU > 80286 required\r\n";
  const FarPtr text = FarAddressOf(reason, sizeof reason - 1);
  Registers regs{};
  regs.AX = 0x4000;
  regs.BX = 1;  // standard output
  regs.CX = sizeof reason - 1;
  regs.DS = text.Segment;
  regs.DX = text.Offset;
  CallInterrupt(0x21, regs);
  ExitToDos(254);
}

}  // namespace

void Host::WaitUntil(Machine& machine, uint64_t us) {
  machine.clock().SleepUntil(us);
}

Machine::Machine(const Config& config)
    : config_(config), clock_(config.clock), keyboard_(config.port60) {
  LoadProgramData();
  PowerOn();
}

Machine::~Machine() {
  if (CurrentMachine == this) CurrentMachine = nullptr;
}

void Machine::LoadProgramData() {
  // Before anything can map the objects themselves: from the first far address on, the
  // program sees the loaded bytes. The storage is config_'s own copy, which never moves.
  for (LoadedObject& loaded : config_.image) {
    if (loaded.bytes.size() > 0xFFFF) throw std::length_error("a loaded object beyond 64 KiB");
    memory_.Load(loaded.object, loaded.bytes.data(), static_cast<uint16_t>(loaded.bytes.size()));
  }
}

void Machine::PowerOn() {
  for (int v = 0; v < 256; ++v) memory_.SetVector(static_cast<uint8_t>(v), PowerOnVector(v));
  memory_.SetVector(0x22, ParentReturn);
  KeyboardBiosPowerOn(*this);
  SetVideoMode(*this, config_.startMode);
  DrawPrompt(*this);
}

void Machine::Attach() {
  CurrentMachine = this;
}

Machine& Machine::Current() {
  if (CurrentMachine == nullptr) throw std::logic_error("no software PC is attached");
  return *CurrentMachine;
}

int Machine::Run(ProcessEntry entry) {
  if (ProgramHasRun)
    throw std::logic_error("the program's module state is fresh only once per process");
  ProgramHasRun = true;
  Attach();
  LoadProgram(*this);
  try {
    if (config_.cpu == Cpu286) RefuseA286();
    entry();
  } catch (const ProcessEnded& ended) {
    return ended.code;
  }
  // A process on DOS ends only through INT 21h AH=4Ch; one that returns has run off its code.
  throw std::logic_error("the program returned from its process entry without ending");
}

void Machine::DeliverDue() {
  uint8_t byte = 0;
  while (interruptsEnabled_ && keyboard_.TakeDue(clock_.Now(), serviceCalls_, byte)) {
    if (tap_ != nullptr) tap_->KeyByte(*this, byte);
    KeyboardInterrupt(*this, byte);
  }
}

void Machine::IdleForInput() {
  const uint64_t due = keyboard_.NextDue();
  const uint64_t next = due == UINT64_MAX ? clock_.Now() + 1000000 : due;
  if (next > clock_.Now()) {
    if (host_ != nullptr)
      host_->WaitUntil(*this, next);
    else
      clock_.SleepUntil(next);
  }
  DeliverDue();
}

void Machine::ServiceInterrupt(uint8_t vector, Registers& regs) {
  ++serviceCalls_;
  DeliverDue();
  if (tap_ != nullptr) tap_->Interrupt(*this, vector, regs);
  Dispatch(vector, regs);
}

uint8_t Machine::ServicePortRead(uint16_t port) {
  ++serviceCalls_;
  DeliverDue();
  // The keyboard controller's data port and the VGA's are wired; an open bus reads FFh.
  uint8_t value = 0xFF;
  if (port == 0x60) {
    value = keyboard_.port60();
  } else {
    vga_.ReadPort(port, value);
  }
  if (tap_ != nullptr) tap_->PortRead(*this, port, value);
  return value;
}

void Machine::ServicePortWrite(uint16_t port, uint8_t value) {
  ++serviceCalls_;
  DeliverDue();
  // A write to a port nothing answers is lost on the bus.
  vga_.WritePort(port, value);
  if (tap_ != nullptr) tap_->PortWrite(*this, port, value);
}

void Machine::Wait(uint64_t microseconds) {
  if (tap_ != nullptr) tap_->Wait(*this, static_cast<uint32_t>(microseconds));
  if (host_ != nullptr) host_->Frame(*this, static_cast<uint32_t>(microseconds));
  // The BIOS waits with interrupts enabled, whatever the caller had.
  const bool enabled = interruptsEnabled_;
  interruptsEnabled_ = true;
  const uint64_t deadline = WaitStart() + microseconds;
  timeline_ = deadline;
  for (;;) {
    DeliverDue();
    const uint64_t now = clock_.Now();
    if (now >= deadline) break;
    uint64_t next = deadline;
    next = std::min(next, std::max(keyboard_.NextDue(), now));
    if (host_ != nullptr)
      host_->WaitUntil(*this, next);
    else
      clock_.SleepUntil(next);
  }
  interruptsEnabled_ = enabled;
}

uint64_t Machine::WaitStart() const {
  // A wait on the real clock starts where the one before it ended on the program's timeline,
  // not where the host happened to let it go on: so the waits' overshoots and the time the
  // program takes between them do not add up. Only when the run has fallen far behind (it
  // was stopped, or starved) does the timeline start again from the present.
  const uint64_t now = clock_.Now();
  if (clock_.kind() == Clock::Kind::Real && now >= timeline_ && now - timeline_ <= MaxLagUs)
    return timeline_;
  return now;
}

void Machine::Raise(uint8_t vector) {
  if (tap_ != nullptr) tap_->Raised(*this, vector);
  Registers regs{};
  Dispatch(vector, regs);
}

void Machine::Dispatch(uint8_t vector, Registers& regs) {
  const FarPtr to = memory_.Vector(vector);
  if (to.Segment == Memory::ProgramSegment && to.Offset >= Memory::RoutineBase) {
    const int index = (to.Offset - Memory::RoutineBase) / 4;
    if (index < routineCount_ && (to.Offset - Memory::RoutineBase) % 4 == 0) {
      // INT clears IF; IRET brings the caller's flags back.
      const bool enabled = interruptsEnabled_;
      interruptsEnabled_ = false;
      routines_[index]();
      interruptsEnabled_ = enabled;
      return;
    }
  }
  if (to.Segment == RomSegment && to.Offset == RomVectorBase + vector * 4) {
    switch (vector) {
      case 0x10:
        VideoBios(*this, regs);
        return;
      case 0x15:
        SystemBios(*this, regs);
        return;
      default:
        return;  // the BIOS's own handler is an IRET
    }
  }
  if (to.Segment == DosSegment && to.Offset == vector * 4) {
    switch (vector) {
      case 0x20:
        Terminate(0);
      case 0x21:
        DosService(*this, regs);
        return;
      case 0x23:
        DosDefaultCtrlC(*this);
        return;
      default:
        return;
    }
  }
  char what[96];
  std::snprintf(what, sizeof what, "INT %02Xh leads to %04X:%04X, where nothing runs", vector,
                to.Segment, to.Offset);
  throw std::runtime_error(what);
}

FarPtr Machine::RoutineEntry(void (*routine)()) {
  for (int i = 0; i < routineCount_; ++i)
    if (routines_[i] == routine)
      return FarPtr{Memory::ProgramSegment, static_cast<uint16_t>(Memory::RoutineBase + 4 * i)};
  if (routineCount_ == static_cast<int>(routines_.size()))
    throw std::length_error("too many interrupt routines");
  routines_[routineCount_] = routine;
  return FarPtr{Memory::ProgramSegment,
                static_cast<uint16_t>(Memory::RoutineBase + 4 * routineCount_++)};
}

void Machine::WriteStandardOutput(const uint8_t* data, uint16_t length) {
  if (tap_ != nullptr) tap_->StandardOutput(*this, data, length);
}

void Machine::Terminate(uint8_t code) {
  if (tap_ != nullptr) tap_->Exit(*this, code);
  throw ProcessEnded{code};
}

CursorState Machine::Cursor() const {
  const int columns = memory_.Read(BdaAt(BdaColumns));
  const int cell = vga_.cursorLocation;
  // The CRTC draws nothing when the disable bit is set or the start line is past the end.
  return CursorState{static_cast<uint8_t>(columns ? cell / columns : 0),
                     static_cast<uint8_t>(columns ? cell % columns : 0),
                     vga_.cursorStart,
                     vga_.cursorEnd,
                     vga_.cursorDisabled || vga_.cursorStart > vga_.cursorEnd,
                     memory_.ReadWord(BdaAt(BdaCursorType))};
}

int Machine::KeysPending() const {
  return TypeAheadCount(*this);
}

}  // namespace pc
