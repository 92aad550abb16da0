#include "platform/pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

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

FarPtr VectorAt(const Memory& memory, uint8_t vector) {
  const FarPtr slot{0, static_cast<uint16_t>(vector * 4)};
  return FarPtr{memory.ReadWord(FarPlus(slot, 2)), memory.ReadWord(slot)};
}

void SetVectorAt(Memory& memory, uint8_t vector, FarPtr to) {
  const FarPtr slot{0, static_cast<uint16_t>(vector * 4)};
  memory.WriteWord(slot, to.Offset);
  memory.WriteWord(FarPlus(slot, 2), to.Segment);
}

}  // namespace

void Host::WaitUntil(Machine& machine, uint64_t us) {
  machine.clock().SleepUntil(us);
}

Machine::Machine(const Config& config) : config_(config), clock_(config.clock) {
  PowerOn();
}

Machine::~Machine() {
  if (CurrentMachine == this) CurrentMachine = nullptr;
}

void Machine::PowerOn() {
  for (int v = 0; v < 256; ++v) SetVectorAt(memory_, static_cast<uint8_t>(v), PowerOnVector(v));
  SetVectorAt(memory_, 0x22, ParentReturn);

  // The keyboard part of the BIOS data area: an empty type-ahead buffer at 001E-003D.
  const FarPtr bda{BiosDataSegment, 0};
  memory_.WriteWord(FarPlus(bda, 0x1A), 0x001E);
  memory_.WriteWord(FarPlus(bda, 0x1C), 0x001E);
  memory_.WriteWord(FarPlus(bda, 0x80), 0x001E);
  memory_.WriteWord(FarPlus(bda, 0x82), 0x003E);

  SetVideoMode(*this, config_.startMode);
  port60 = config_.port60;

  // The prompt the program was started from: the command on the top row, the cursor on the
  // row below it, every cell in the start attribute.
  const bool text = config_.startMode <= 3 || config_.startMode == 7;
  if (text) {
    const uint16_t segment = config_.startMode == 7 ? 0xB000 : ColourTextSegment;
    const int columns = memory_.Read(FarPlus(bda, 0x4A));
    for (int cell = 0; cell < columns * 25; ++cell)
      memory_.WriteWord(FarPtr{segment, static_cast<uint16_t>(cell * 2)},
                        MakeWord(config_.startAttr, ' '));
    const char* command = "C:\\>GLOWBUG";
    for (int i = 0; command[i] != 0; ++i)
      memory_.Write(FarPtr{segment, static_cast<uint16_t>(i * 2)},
                    static_cast<uint8_t>(command[i]));
    Registers regs{};
    regs.AX = 0x0200;
    regs.DX = 0x0100;  // row 1, column 0
    VideoBios(*this, regs);
  }
}

void Machine::LoadProgram() {
  // The PSP: INT 20h at its start, and the INT 22h-24h vectors DOS puts back at the end.
  const FarPtr psp{Memory::ProgramSegment, 0};
  memory_.WriteWord(psp, 0x20CD);
  for (int i = 0; i < 3; ++i) {
    const FarPtr v = VectorAt(memory_, static_cast<uint8_t>(0x22 + i));
    memory_.WriteWord(FarPlus(psp, static_cast<uint16_t>(0x0A + 4 * i)), v.Offset);
    memory_.WriteWord(FarPlus(psp, static_cast<uint16_t>(0x0C + 4 * i)), v.Segment);
  }
}

void Machine::Attach() {
  CurrentMachine = this;
}

Machine& Machine::Current() {
  if (CurrentMachine == nullptr) throw std::logic_error("no software PC is attached");
  return *CurrentMachine;
}

int Machine::Run() {
  if (ProgramHasRun)
    throw std::logic_error("the program's module state is fresh only once per process");
  ProgramHasRun = true;
  Attach();
  LoadProgram();
  try {
    RunProcess();
  } catch (const ProcessEnded& ended) {
    return ended.code;
  }
}

void Machine::QueueKeyByte(uint64_t us, uint8_t byte, int32_t word) {
  const Pending p{us, inputOrder_++, byte, word};
  auto at =
      std::upper_bound(input_.begin(), input_.end(), p, [](const Pending& a, const Pending& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
      });
  input_.insert(at, p);
}

void Machine::QueueKeyByteAtCall(uint64_t call, uint8_t byte) {
  const Pending p{call, inputOrder_++, byte, -1};
  auto at = std::upper_bound(inputAtCall_.begin(), inputAtCall_.end(), p,
                             [](const Pending& a, const Pending& b) { return a.at < b.at; });
  inputAtCall_.insert(at, p);
}

void Machine::DeliverDue() {
  for (;;) {
    if (!interruptsEnabled) return;
    const bool byCall = !inputAtCall_.empty() && inputAtCall_.front().at <= serviceCalls_;
    const bool byTime = !input_.empty() && input_.front().at <= clock_.Now();
    if (!byCall && !byTime) return;
    std::deque<Pending>& queue = byCall ? inputAtCall_ : input_;
    const Pending p = queue.front();
    queue.pop_front();
    port60 = p.byte;
    if (tap_ != nullptr) tap_->KeyByte(*this, p.byte);
    KeyboardInterrupt(*this, p.byte, p.word);
  }
}

void Machine::IdleForInput() {
  const uint64_t next = input_.empty() ? clock_.Now() + 1000000 : input_.front().at;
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
  // Only the keyboard controller's data port is wired; an open bus reads FFh.
  const uint8_t value = port == 0x60 ? port60 : 0xFF;
  if (tap_ != nullptr) tap_->PortRead(*this, port, value);
  return value;
}

void Machine::Wait(uint64_t microseconds) {
  if (tap_ != nullptr) tap_->Wait(*this, static_cast<uint32_t>(microseconds));
  if (host_ != nullptr) host_->Frame(*this, static_cast<uint32_t>(microseconds));
  // The BIOS waits with interrupts enabled, whatever the caller had.
  const bool enabled = interruptsEnabled;
  interruptsEnabled = true;
  const uint64_t deadline = clock_.Now() + microseconds;
  for (;;) {
    DeliverDue();
    const uint64_t now = clock_.Now();
    if (now >= deadline) break;
    uint64_t next = deadline;
    if (!input_.empty()) next = std::min(next, std::max(input_.front().at, now));
    if (host_ != nullptr)
      host_->WaitUntil(*this, next);
    else
      clock_.SleepUntil(next);
  }
  interruptsEnabled = enabled;
}

void Machine::Raise(uint8_t vector) {
  if (tap_ != nullptr) tap_->Raised(*this, vector);
  Registers regs{};
  Dispatch(vector, regs);
}

void Machine::Dispatch(uint8_t vector, Registers& regs) {
  const FarPtr to = VectorAt(memory_, vector);
  if (to.Segment == Memory::ProgramSegment && to.Offset >= Memory::RoutineBase) {
    const int index = (to.Offset - Memory::RoutineBase) / 4;
    if (index < routineCount_ && (to.Offset - Memory::RoutineBase) % 4 == 0) {
      // INT clears IF; IRET brings the caller's flags back.
      const bool enabled = interruptsEnabled;
      interruptsEnabled = false;
      ++depth_;
      routines_[index]();
      --depth_;
      interruptsEnabled = enabled;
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

void Machine::NoteCopy(FarPtr source, FarPtr destination, uint16_t count) {
  if (tap_ != nullptr) tap_->Copy(*this, source, destination, count);
}

void Machine::NoteFill(FarPtr destination, uint16_t count, uint8_t value) {
  if (tap_ != nullptr) tap_->Fill(*this, destination, count, value);
}

void Machine::NoteConsole(uint8_t operation, const char* text, uint16_t length, uint8_t value) {
  if (tap_ != nullptr) tap_->Console(*this, operation, text, length, value);
}

void Machine::WriteStandardOutput(const uint8_t* data, uint16_t length) {
  stdout_.append(reinterpret_cast<const char*>(data), length);
  if (tap_ != nullptr) tap_->StandardOutput(*this, data, length);
}

void Machine::Terminate(uint8_t code) {
  exited_ = true;
  exitCode_ = code;
  if (tap_ != nullptr) tap_->Exit(*this, code);
  throw ProcessEnded{code};
}

CursorState Machine::Cursor() const {
  const int columns = memory_.Read(FarPtr{BiosDataSegment, 0x4A});
  const int cell = vga_.cursorLocation;
  // The CRTC draws nothing when the disable bit is set or the start line is past the end.
  return CursorState{static_cast<uint8_t>(columns ? cell / columns : 0),
                     static_cast<uint8_t>(columns ? cell % columns : 0),
                     vga_.cursorStart,
                     vga_.cursorEnd,
                     vga_.cursorDisabled || vga_.cursorStart > vga_.cursorEnd,
                     memory_.ReadWord(FarPtr{BiosDataSegment, 0x60})};
}

int Machine::KeysPending() const {
  return TypeAheadCount(*this);
}

}  // namespace pc
