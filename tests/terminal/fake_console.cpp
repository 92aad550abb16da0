// A Linux console where there is only a pty, preloaded into glowbug: ioctl on the terminal
// answers KDGETMODE with text mode, gives an 8x16 font to KD_FONT_OP_GET and takes colour
// maps, and counts the fonts set. From the set numbered FAKE_CONSOLE_BUSY_FROM (1: the first)
// up to FAKE_CONSOLE_BUSY_UNTIL (none: for ever), KD_FONT_OP_SET answers EBUSY, as a console
// busy elsewhere does. Each set goes to the file FAKE_CONSOLE_LOG as "set WIDTHxHEIGHT ok" or
// "set WIDTHxHEIGHT EBUSY"; each colour map set goes to FAKE_CONSOLE_CMAP_LOG as a line of 96
// hex digits. Any other ioctl is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Sets = 0;

long Setting(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? std::strtol(value, nullptr, 10) : otherwise;
}

void Log(const console_font_op* op, bool ok) {
  const char* path = std::getenv("FAKE_CONSOLE_LOG");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "set %ux%u %s\n", op->width, op->height,
                              ok ? "ok" : "EBUSY");
  if (n > 0) (void)!write(fd, line, static_cast<size_t>(n));
  close(fd);
}

void LogColours(const void* map) {
  const char* path = std::getenv("FAKE_CONSOLE_CMAP_LOG");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[98];
  const auto* bytes = static_cast<const unsigned char*>(map);
  for (int i = 0; i < 48; ++i) std::snprintf(line + 2 * i, 3, "%02x", bytes[i]);
  line[96] = '\n';
  (void)!write(fd, line, 97);
  close(fd);
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  using Real = int (*)(int, unsigned long, void*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
  if (!isatty(fd)) return real(fd, request, argument);
  switch (request) {
    case KDGETMODE:
      *static_cast<int*>(argument) = KD_TEXT;
      return 0;
    case GIO_CMAP:
      std::memset(argument, 0, 48);
      return 0;
    case PIO_CMAP:
      LogColours(argument);
      return 0;
    case KDFONTOP: {
      auto* op = static_cast<console_font_op*>(argument);
      if (op->op == KD_FONT_OP_GET) {
        op->width = 8;
        op->height = 16;
        op->charcount = 256;
        if (op->data != nullptr) std::memset(op->data, 0x55, 256 * 32);
        return 0;
      }
      if (op->op != KD_FONT_OP_SET) break;
      ++Sets;
      const bool busy = Sets >= Setting("FAKE_CONSOLE_BUSY_FROM", 1 << 30) &&
                        Sets <= Setting("FAKE_CONSOLE_BUSY_UNTIL", 1 << 30);
      Log(op, !busy);
      if (busy) {
        errno = EBUSY;
        return -1;
      }
      return 0;
    }
    default:
      break;
  }
  return real(fd, request, argument);
}
