// The software PC: the parts of a VGA PC under DOS that the program touches, wired together.
//
//   Memory      1 MiB real-mode memory, vector table, BIOS data area, colour text pages
//   Vga         mode, character generator block 0, CRTC cursor, DAC, attribute controller,
//               sequencer clocking and dot clock (ports 3C0h-3CCh, 3DAh)
//   VideoBios   INT 10h: 00h, 01h, 02h, 03h, 06h, 08h, 0Fh, 1003h, 1010h, 1012h, 1015h,
//               1017h, 1110h, 1A00h
//   SystemBios  INT 15h AH=86h, the microsecond wait
//   Keyboard    port 60h, the BIOS keyboard interrupt (IRQ 1), the type-ahead buffer,
//               the Ctrl-Break path (0040:0071 and INT 1Bh)
//   Dos         INT 21h: 0Ch, 25h, 35h, 40h, 4Ch, and MS-DOS's Ctrl-C rule (INT 23h)
//   Clock       virtual or real microseconds
//
// A host sees the machine through a few verbs: it configures one, queues input (bytes from
// the keyboard at given times), runs the program on it and looks at the display whenever the
// program waits, which is the program's frame boundary. Input is delivered in time order at
// the program's service calls: at an interrupt request, a port read, and within every wait.
//
// The program is plain code of this process calling the platform primitives, handed to the
// machine as its process entry (the intro's is RunProcess of platform/runtime); its module
// state starts fresh only with the process, so a process runs the program once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/keyboard_controller.h"
#include "platform/pc/memory.h"
#include "platform/pc/vga.h"
#include "platform/platform.h"

namespace pc {

class Machine;

// What a host exits with when the machine stops on a fault of its own or of the program it
// runs (Run throws): sysexits' EX_SOFTWARE, an internal error.
constexpr int MachineFault = 70;

// The display adapters whose BIOS the video BIOS answers the display combination call as.
constexpr uint8_t AdapterVga = 0;
constexpr uint8_t AdapterEga = 1;
constexpr uint8_t AdapterCga = 2;
constexpr uint8_t AdapterMda = 3;

// One of the program's constant objects and the bytes the loaded image holds for it, as many
// as the object has.
//
// Why the machine holds them rather than writing them into the object: the program declares
// its constant data const and never writes it, so writing other bytes into those objects
// would be undefined behaviour. Instead the machine keeps the image's bytes in storage of its
// own and shows them at the object's far address (Memory::Load), as DOS shows a program the
// image it loaded; the program reads its constant data only through far addresses (copies,
// the font load, a peek), so what it reads is the machine's.
struct LoadedObject {
  const void* object = nullptr;
  std::vector<uint8_t> bytes;
};

struct Config {
  uint8_t cpu = Cpu386;              // Cpu8086, Cpu286 or Cpu386
  uint8_t adapter = AdapterVga;      // how INT 10h AX=1A00h answers; the rest stays a VGA's
  uint8_t startMode = 0x03;          // the video mode the program finds
  uint8_t startAttr = 0x07;          // the attribute of the cell under the cursor
  bool dosBreak = false;             // DOS's BREAK ON: Ctrl-C checks in every function above 0Ch
  uint8_t port60 = 0x00;             // the controller's last byte: 00h until a key has been touched
  const uint8_t* romFont = nullptr;  // 4096 bytes of 8x16 glyphs at power-on; null: blank
  // Constant objects of the program loaded with other bytes than its own (a show's art).
  std::vector<LoadedObject> image;
  Clock::Kind clock = Clock::Kind::Virtual;
};

// What the cursor looks like at a moment, as the CRTC and the BIOS hold it.
struct CursorState {
  uint8_t row, column;
  uint8_t start, end;  // the scan lines the CRTC draws
  bool hidden;
  uint16_t type;  // the cursor type the program asked for, as 0040:0060 keeps it
};

// Seen at every service call; a trace prints them, a test collects them.
class Tap {
 public:
  virtual ~Tap() = default;
  virtual void Interrupt(const Machine&, uint8_t /*vector*/, const Registers& /*in*/) {}
  virtual void PortRead(const Machine&, uint16_t /*port*/, uint8_t /*value*/) {}
  virtual void PortWrite(const Machine&, uint16_t /*port*/, uint8_t /*value*/) {}
  virtual void Copy(const Machine&, FarPtr /*source*/, FarPtr /*destination*/, uint16_t /*count*/) {
  }
  virtual void Fill(const Machine&, FarPtr /*destination*/, uint16_t /*count*/, uint8_t /*value*/) {
  }
  virtual void Console(const Machine&, uint8_t /*operation*/, const char* /*text*/,
                       uint16_t /*length*/, uint8_t /*value*/) {}
  virtual void Wait(const Machine&, uint32_t /*microseconds*/) {}
  virtual void StandardOutput(const Machine&, const uint8_t* /*data*/, uint16_t /*length*/) {}
  virtual void KeyByte(const Machine&, uint8_t /*byte*/) {}
  // An interrupt the hardware, the BIOS or DOS raised on its own (1Bh, 23h).
  virtual void Raised(const Machine&, uint8_t /*vector*/) {}
  virtual void Exit(const Machine&, uint8_t /*code*/) {}
};

// The front end: it shows frames and lets time pass.
class Host {
 public:
  virtual ~Host() = default;
  // At the start of every wait of the program: the screen is complete for this frame.
  virtual void Frame(Machine&, uint32_t /*microseconds*/) {}
  // Let the clock reach `us`. A host with live input may queue it and return early; the
  // machine then delivers it and asks again.
  virtual void WaitUntil(Machine& machine, uint64_t us);
};

// Thrown through the program when its process ends.
struct ProcessEnded {
  uint8_t code;
};

// A program's process entry: called once with the machine as DOS hands it over, it ends
// only through the way out to DOS.
using ProcessEntry = void (*)();

class Machine {
 public:
  explicit Machine(const Config& config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Config& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  uint64_t Now() const { return clock_.Now(); }

  void SetHost(Host* host) { host_ = host; }
  void SetTap(Tap* tap) { tap_ = tap; }

  // A byte from the keyboard at time `us` (set-1 scan codes: make below 80h, break with
  // bit 7, E0/E1 prefixes as separate bytes).
  void QueueKeyByte(uint64_t us, uint8_t byte) { keyboard_.QueueAt(us, byte); }
  // The same, delivered at the program's `call`-th service call (counted from 1), whatever
  // the time: input pinned to a step of the program rather than to a moment.
  void QueueKeyByteAtCall(uint64_t call, uint8_t byte) { keyboard_.QueueAtCall(call, byte); }
  // Runs the program from its process entry to its end and returns its exit code. The
  // machine is the current one of this process from here on.
  int Run(ProcessEntry entry);
  // Makes this the machine the platform primitives act on, without running the program.
  void Attach();
  static Machine& Current();

  // The screen and the cursor as they stand.
  const uint8_t* TextPage() const { return memory_.Ram() + 0xB8000; }
  CursorState Cursor() const;
  // Keystrokes waiting in the BIOS type-ahead buffer.
  int KeysPending() const;
  bool InterruptsEnabled() const { return interruptsEnabled_; }

 private:
  friend class MachineServices;

  // How far the real clock may run ahead of the program's timeline and still be caught up.
  static constexpr uint64_t MaxLagUs = 50000;

  // The services, as the platform primitives and the parts reach them (MachineServices).
  void ServiceInterrupt(uint8_t vector, Registers& regs);  // INT n from the program
  uint8_t ServicePortRead(uint16_t port);
  void ServicePortWrite(uint16_t port, uint8_t value);
  void Wait(uint64_t microseconds);  // INT 15h AH=86h
  void Raise(uint8_t vector);        // an INT the BIOS or DOS issues itself
  FarPtr RoutineEntry(void (*routine)());
  void WriteStandardOutput(const uint8_t* data, uint16_t length);
  [[noreturn]] void Terminate(uint8_t code);
  // Lets time pass until the next input byte arrives and delivers it (the BIOS's pause).
  void IdleForInput();

  uint64_t WaitStart() const;
  void DeliverDue();
  void Dispatch(uint8_t vector, Registers& regs);
  void PowerOn();
  void LoadProgramData();

  Config config_;
  Memory memory_;
  Vga vga_;
  Clock clock_;
  KeyboardController keyboard_;
  Host* host_ = nullptr;
  Tap* tap_ = nullptr;
  bool interruptsEnabled_ = true;
  uint64_t serviceCalls_ = 0;
  std::array<void (*)(), InterruptEntrySlots> routines_{};
  int routineCount_ = 0;
  uint64_t timeline_ = 0;  // where the latest wait ends on the program's timeline
};

}  // namespace pc
