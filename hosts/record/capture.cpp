/*
 * Runs the machine once on a virtual clock and hands a sink each screen that differs from the one
 * handed on before. The clock host calls back at the program's waits; the callback first queues
 * the key press if its moment falls due, then takes the screen. When the program has ended, the
 * screen it left is taken too and the sink hears the end time. What the sink throws is kept aside
 * while a private exception unwinds the run, then thrown again to the caller.
 */
#include "hosts/record/capture.h"

#include <algorithm>
#include <exception>

#include "platform/pc/key_gestures.h"
#include "platform/pc/virtual_clock_host.h"

namespace record {
namespace {

// Thrown through the machine when the sink failed, so that the failure is not taken for the
// machine's.
struct SinkFailed {};

class Capture {
 public:
  Capture(int16_t scrollRows, std::optional<uint64_t> keyAtMs, ScreenSink& sink,
          const std::function<void(uint64_t, uint64_t)>& progress)
      : sink_(sink),
        progress_(progress),
        cycleUs_(BandCycleUs(scrollRows)),
        host_(RunAfterKeyUs, [this](pc::Machine& m, uint32_t us) { AtWait(m, us); }) {
    if (keyAtMs) SetKeyAt(*keyAtMs * 1000);
  }

  pc::VirtualClockHost& host() { return host_; }
  std::exception_ptr sinkError() const { return sinkError_; }
  uint64_t startUs() const { return startUs_; }

  void Take(const pc::Machine& machine) {
    // Until the first screen is taken last_ holds only defaults, so the first is handed on without
    // comparing.
    if (taken_ && last_.screen.Matches(machine)) return;
    last_.us = machine.Now();
    last_.screen = render::ScreenSnapshot::Of(machine);
    if (!taken_) startUs_ = last_.us;
    taken_ = true;
    try {
      sink_.Take(last_);
    } catch (...) {
      // SinkFailed has no std::exception base, so the handlers inside CaptureRun let it through to
      // the outermost one.
      sinkError_ = std::current_exception();
      throw SinkFailed{};
    }
  }

  void End(uint64_t endUs) {
    try {
      sink_.End(endUs);
    } catch (...) {
      sinkError_ = std::current_exception();
      throw SinkFailed{};
    }
  }

 private:
  void SetKeyAt(uint64_t us) {
    keyAtUs_ = us;
    // The run may last RunAfterKeyUs past the key, however late the key comes.
    host_.SetLimit(us + RunAfterKeyUs);
  }

  void AtWait(pc::Machine& machine, uint32_t microseconds) {
    const uint64_t now = machine.Now();
    // Only the first wait of exactly BandFrameUs counts, as keyAtUs_ is set from then on.
    if (!keyAtUs_ && microseconds == BandFrameUs) SetKeyAt(now + cycleUs_);
    if (keyAtUs_ && !keyQueued_ && now + microseconds >= *keyAtUs_) {
      // Inside this wait, or at its start when the moment has already gone by.
      const uint64_t at = std::max(*keyAtUs_, now);
      // Rounded up to whole milliseconds so that the key never goes down early: 28500 us gives 29
      // ms, 28000 us stays 28.
      pc::QueueKeyPress(machine, pc::When{(at + 999) / 1000, false}, RecorderKey,
                        RecorderKeyHoldMs);
      keyQueued_ = true;
    }
    Take(machine);
    if (progress_ && keyAtUs_) progress_(now, *keyAtUs_);
  }

  ScreenSink& sink_;
  const std::function<void(uint64_t, uint64_t)>& progress_;
  uint64_t cycleUs_;
  pc::VirtualClockHost host_;
  std::optional<uint64_t> keyAtUs_;
  bool keyQueued_ = false;
  Snapshot last_;  // the screen handed on last, to compare the next wait's with
  bool taken_ = false;
  uint64_t startUs_ = 0;
  std::exception_ptr sinkError_;
};

}  // namespace

RunSpan CaptureRun(const show::Show& show, std::optional<uint64_t> keyAtMs, ScreenSink& sink,
                   const std::function<void(uint64_t, uint64_t)>& progress) {
  RunSpan span;
  pc::Machine machine(show::ShowConfig(show));
  Capture capture(show.scrollRows, keyAtMs, sink, progress);
  try {
    try {
      const std::optional<int> exit = capture.host().Run(machine, RunProcess);
      if (!exit)
        throw RunFailed("the program did not end within 600 s of virtual time after the key");
      span.exitCode = *exit;
    } catch (const RunFailed&) {
      // RunFailed is itself a std::exception; the next handler would wrap its message in a second
      // one.
      throw;
    } catch (const std::exception& fault) {
      throw RunFailed(std::string("the machine stopped: ") + fault.what());
    }
    span.endUs = machine.Now();
    capture.Take(machine);
    // Read after the last Take, which sets it if no wait had handed on a screen.
    span.startUs = capture.startUs();
    capture.End(span.endUs);
  } catch (const SinkFailed&) {
    std::rethrow_exception(capture.sinkError());
  }
  return span;
}

}  // namespace record
