#include "hosts/terminal/output/console/linux_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>
#include <cstring>

namespace terminal {

namespace {

// The largest font KDFONTOP hands out: 512 glyphs of 32 rows, 32 dots wide.
constexpr int MaxGlyphs = 512, MaxWidth = 32, MaxHeight = 32;
constexpr size_t MaxFontBytes =
    static_cast<size_t>(MaxGlyphs) * ConsoleGlyphSlotRows * ConsoleRowBytes(MaxWidth);

// The console's own font and colour map, in plain storage a signal handler may read. One
// console is open at a time.
struct Saved {
  int fd = -1;
  console_font_op font{};
  uint8_t data[MaxFontBytes];
  uint8_t colours[48];
  // Set while the console shows something other than its own font.
  volatile bool changed = false;
};
Saved Own;

int SetFont(int fd, int width, int height, int count, uint8_t* data) {
  console_font_op op{};
  op.op = KD_FONT_OP_SET;
  op.flags = 0;
  op.width = static_cast<unsigned>(width);
  op.height = static_cast<unsigned>(height);
  op.charcount = static_cast<unsigned>(count);
  op.data = data;
  return ioctl(fd, KDFONTOP, &op);
}

// With system calls only: the emergency path comes here too. 0, or the errno of the font
// that did not go back (the colour map is put back either way); the console then still
// counts as changed.
int PutBackOwn() {
  if (Own.fd < 0) return 0;
  const int font =
      SetFont(Own.fd, static_cast<int>(Own.font.width), static_cast<int>(Own.font.height),
              static_cast<int>(Own.font.charcount), Own.data) == 0
          ? 0
          : errno;
  ioctl(Own.fd, PIO_CMAP, Own.colours);
  if (font == 0) Own.changed = false;
  return font;
}

// "what (CALL: error)"
std::string Reason(const char* what, const char* call, int error) {
  return std::string(what) + " (" + call + ": " + std::strerror(error) + ")";
}

}  // namespace

LinuxConsole::~LinuxConsole() {
  RestoreOwn();
  if (Own.fd == fd_) Own.fd = -1;
}

LinuxConsole::Found LinuxConsole::Open(int fd, std::string& why) {
  int mode = 0;
  if (ioctl(fd, KDGETMODE, &mode) != 0 || mode != KD_TEXT) return Found::NotConsole;
  console_font_op op{};
  op.op = KD_FONT_OP_GET;
  op.width = MaxWidth;
  op.height = MaxHeight;
  op.charcount = MaxGlyphs;
  op.data = Own.data;
  if (ioctl(fd, KDFONTOP, &op) != 0) {
    why = Reason("the console's font cannot be read", "KDFONTOP", errno);
    return Found::Refused;
  }
  if (ioctl(fd, GIO_CMAP, Own.colours) != 0) {
    why = Reason("the console's colour map cannot be read", "GIO_CMAP", errno);
    return Found::Refused;
  }
  if (SetFont(fd, static_cast<int>(op.width), static_cast<int>(op.height),
              static_cast<int>(op.charcount), Own.data) != 0) {
    why = Reason("the console refuses fonts", "KDFONTOP", errno);
    return Found::Refused;
  }
  Own.font = op;
  Own.font.data = nullptr;
  Own.fd = fd;
  Own.changed = false;
  fd_ = fd;
  nineRefused_ = false;
  return Found::Console;
}

bool LinuxConsole::LoadProgramFont(const uint8_t* glyphs, int stride, std::string& why) {
  if (fd_ < 0) return false;
  Own.changed = true;
  for (int width : {9, 8}) {
    if (width == 9 && nineRefused_) continue;
    std::vector<uint8_t> data = ConsoleGlyphs(glyphs, stride, width);
    if (SetFont(fd_, width, 16, 256, data.data()) == 0) {
      if (ioctl(fd_, PIO_CMAP, VgaColourMap().data()) != 0) {
        why = Reason("the console refuses colour maps", "PIO_CMAP", errno);
        PutBackOwn();
        programFont_ = false;
        return false;
      }
      width_ = width;
      programFont_ = true;
      return true;
    }
    // vgacon takes only 8-dot fonts; the card adds the ninth dot itself.
    if (width == 9 && errno == EINVAL) {
      nineRefused_ = true;
      continue;
    }
    why = Reason("the console refuses the show's font", "KDFONTOP", errno);
    break;
  }
  PutBackOwn();
  programFont_ = false;
  return false;
}

bool LinuxConsole::LoadColours(const ColourMap& map) {
  return fd_ >= 0 && programFont_ && ioctl(fd_, PIO_CMAP, map.data()) == 0;
}

bool LinuxConsole::RestoreOwn() {
  if (fd_ < 0 || !Own.changed) return true;
  // A console busy with something else (EBUSY, a VT switch under way) may take the font a
  // moment later.
  int error = 0;
  for (int attempt = 0; attempt < RestoreAttempts; ++attempt) {
    if (attempt > 0) {
      const timespec pause{0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    error = PutBackOwn();
    if (error == 0) break;
  }
  programFont_ = false;
  if (error == 0) return true;
  restoreFailure_ = "the console's own font could not be put back (KDFONTOP: " +
                    std::string(std::strerror(error)) + "); it still has the show's " +
                    std::to_string(width_) +
                    "x16 font: `setfont` with no arguments loads the default font again";
  return false;
}

bool IsLinuxVt(int fd) {
  int mode = 0;
  return ioctl(fd, KDGETMODE, &mode) == 0;
}

bool VtInUnicode(int fd) {
  int mode = 0;
  return ioctl(fd, KDGKBMODE, &mode) == 0 && mode == K_UNICODE;
}

void EmergencyConsoleRestore() {
  if (Own.changed) PutBackOwn();
}

}  // namespace terminal
