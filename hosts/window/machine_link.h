// The software PC on a thread of its own, so that the program's waits keep their length
// whatever the display does (a present that waits for the vertical retrace blocks its
// thread for up to a refresh). The window thread hands key bytes over; the machine thread
// publishes the screen at each of the program's frames and when the program has ended.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/machine.h"
#include "render/changed_rows.h"

namespace window {

class MachineLink final : public pc::Host {
 public:
  // `changed` is called on the machine thread whenever there is something new to look at:
  // a changed screen, or the end.
  MachineLink(pc::Machine& machine, std::function<void()> changed);
  ~MachineLink() override;
  MachineLink(const MachineLink&) = delete;
  MachineLink& operator=(const MachineLink&) = delete;

  // --- the window thread ---
  // Runs the program from `entry` on the machine's thread.
  void Start(pc::ProcessEntry entry);
  // The machine's time now.
  uint64_t Now() const;
  // Bytes from the keyboard, reaching the port at the machine's time `atUs` (now, or later
  // for a release held back: common/keys/key_hold.h).
  void SendKeyBytes(const uint8_t* bytes, int count, uint64_t atUs);
  // Ends the program where it stands and waits for its thread.
  void Stop();
  // The newest screen, if it is newer than `sequence` (which is then updated).
  bool TakeScreen(render::ScreenSnapshot& screen, uint64_t& sequence);
  struct Outcome {
    bool ended = false;
    int exitCode = 0;
    std::string fault;  // the machine stopped on something it cannot run
  };
  Outcome Result();

  // --- the machine thread, as the machine calls its host ---
  void Frame(pc::Machine& machine, uint32_t microseconds) override;
  void WaitUntil(pc::Machine& machine, uint64_t us) override;

 private:
  struct KeyByte {
    uint64_t at;
    uint8_t byte;
  };
  void RunProgram();
  void Publish(const pc::Machine& machine);  // with mutex_ held

  pc::Machine& machine_;
  pc::ProcessEntry entry_ = nullptr;
  std::function<void()> changed_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<KeyByte> inbox_;
  bool stopRequested_ = false;
  render::ScreenSnapshot screen_;
  uint64_t sequence_ = 0;
  Outcome outcome_;
};

}  // namespace window
