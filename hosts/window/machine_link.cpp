#include "hosts/window/machine_link.h"

#include <chrono>
#include <exception>

namespace window {

namespace {
// Thrown through the program to end it when the window closes.
struct StopRequested {};
}  // namespace

MachineLink::MachineLink(pc::Machine& machine, std::function<void()> changed)
    : machine_(machine), changed_(std::move(changed)) {
  machine_.SetHost(this);
}

MachineLink::~MachineLink() {
  Stop();
  machine_.SetHost(nullptr);
}

void MachineLink::Start(pc::ProcessEntry entry) {
  entry_ = entry;
  {
    std::lock_guard lock(mutex_);
    Publish(machine_);
    // Keys from before the start are there when the program begins, not at its first wait.
    for (const KeyByte& k : inbox_) machine_.QueueKeyByte(k.at, k.byte);
    inbox_.clear();
  }
  thread_ = std::thread([this] { RunProgram(); });
}

void MachineLink::RunProgram() {
  Outcome outcome;
  try {
    outcome.exitCode = machine_.Run(entry_);
  } catch (const StopRequested&) {
    outcome.exitCode = 130;
  } catch (const std::exception& fault) {
    outcome.fault = fault.what();
    outcome.exitCode = pc::MachineFault;
  }
  outcome.ended = true;
  {
    std::lock_guard lock(mutex_);
    Publish(machine_);
    outcome_ = outcome;
  }
  changed_();
}

uint64_t MachineLink::Now() const {
  return machine_.Now();
}

void MachineLink::SendKeyBytes(const uint8_t* bytes, int count, uint64_t atUs) {
  if (count <= 0) return;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) inbox_.push_back(KeyByte{atUs, bytes[i]});
  }
  wake_.notify_all();
}

void MachineLink::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool MachineLink::TakeScreen(render::ScreenSnapshot& screen, uint64_t& sequence) {
  std::lock_guard lock(mutex_);
  if (sequence_ == sequence) return false;
  screen = screen_;
  sequence = sequence_;
  return true;
}

MachineLink::Outcome MachineLink::Result() {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void MachineLink::Publish(const pc::Machine& machine) {
  if (sequence_ != 0 && screen_.Matches(machine)) return;
  screen_ = render::ScreenSnapshot::Of(machine);
  ++sequence_;
}

void MachineLink::Frame(pc::Machine& machine, uint32_t) {
  uint64_t before;
  {
    std::lock_guard lock(mutex_);
    before = sequence_;
    Publish(machine);
    if (sequence_ == before) return;
  }
  changed_();
}

void MachineLink::WaitUntil(pc::Machine& machine, uint64_t us) {
  // The screen may have changed since the frame began: the BIOS holds the machine here
  // during a pause, and a program may change the screen without waiting afterwards.
  Frame(machine, 0);
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopRequested_) throw StopRequested{};
    if (!inbox_.empty()) {
      // The machine delivers them at once and asks again.
      for (const KeyByte& k : inbox_) machine.QueueKeyByte(k.at, k.byte);
      inbox_.clear();
      return;
    }
    const uint64_t now = machine.Now();
    if (now >= us) return;
    wake_.wait_for(lock, std::chrono::microseconds(us - now));
  }
}

}  // namespace window
