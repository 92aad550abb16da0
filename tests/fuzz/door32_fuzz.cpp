// libFuzzer: any bytes as a DOOR32.SYS are read or refused with a reason, and what is read is
// in range: a connection kind the format has, a handle that is a descriptor's number, an
// emulation of the five.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/terminal/door/door32_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  terminal::Door32 door;
  std::string why;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!terminal::ParseDoor32(text, door, why)) {
    if (why.empty() || why.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  const int comm = static_cast<int>(door.comm);
  if (comm < 0 || comm > 2 || door.handle < 0 || door.emulation < 0 || door.emulation > 4)
    __builtin_trap();
  return 0;
}
