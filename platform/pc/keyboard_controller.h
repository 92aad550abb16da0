// The keyboard controller of an AT (the 8042) as the program meets it: port 60h holds the
// byte the keyboard sent last, and the bytes still to come wait in the controller's input,
// each due at a moment or pinned to a service call of the program. The machine takes the
// due bytes one at a time, each raising IRQ 1, whenever interrupts are enabled.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class KeyboardController {
 public:
  explicit KeyboardController(uint8_t port60) : port60_(port60) {}

  // What IN AL, 60h reads.
  uint8_t port60() const { return port60_; }

  // A byte from the keyboard at time `us`; bytes of the same moment keep their order.
  void QueueAt(uint64_t us, uint8_t byte);
  // A byte at the program's `call`-th service call (counted from 1), whatever the time.
  void QueueAtCall(uint64_t call, uint8_t byte);

  // The oldest byte due by `now` or by service call `calls`, now at port 60h; false when
  // none is due.
  bool TakeDue(uint64_t now, uint64_t calls, uint8_t& byte);
  // When the next byte queued by time is due; UINT64_MAX when none is queued.
  uint64_t NextDue() const;

 private:
  struct Pending {
    uint64_t at;  // microseconds, or the service call
    uint8_t byte;
  };
  uint8_t port60_;
  std::deque<Pending> byTime_;
  std::deque<Pending> byCall_;
};

}  // namespace pc
