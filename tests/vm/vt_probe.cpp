// vt-probe, the VM tests' helper inside the guest (linked statically, like glowbug there):
//   vt-probe show TTY          the console's font (size, glyph count, FNV-1a of its data) and
//                              colour map, one line, for comparing before and after a run
//   vt-probe load TTY F16 W    an .f16 set as the console's font, W (8 or 9) dots wide
//   vt-probe cmap TTY HEX      the console's colour map: 48 bytes in hex, ANSI order
//   vt-probe refuse CMD ARGS   runs CMD with KDFONTOP answering EINVAL (a seccomp filter),
//                              as a console that refuses fonts does
//   vt-probe job CMD ARGS      runs CMD as a shell's foreground job on the terminal of its
//                              standard input: a process group of its own, whose parent is
//                              in the session, so that a stop signal stops it
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/kd.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/terminal/output/console/console_font.h"

namespace {

int OpenTty(const char* path) {
  const int fd = open(path, O_RDWR | O_NOCTTY);
  if (fd < 0) std::fprintf(stderr, "vt-probe: %s: %s\n", path, std::strerror(errno));
  return fd;
}

int Show(const char* path) {
  const int fd = OpenTty(path);
  if (fd < 0) return 1;
  std::vector<uint8_t> data(512 * 32 * 4);
  console_font_op op{};
  op.op = KD_FONT_OP_GET;
  op.width = 32;
  op.height = 32;
  op.charcount = 512;
  op.data = data.data();
  uint8_t colours[48];
  if (ioctl(fd, KDFONTOP, &op) != 0 || ioctl(fd, GIO_CMAP, colours) != 0) {
    std::fprintf(stderr, "vt-probe: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const size_t used = static_cast<size_t>(op.charcount) * 32 * ((op.width + 7) / 8);
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < used; ++i) hash = (hash ^ data[i]) * 16777619u;
  std::printf("font %ux%u glyphs %u fnv %08x cmap ", op.width, op.height, op.charcount, hash);
  for (uint8_t c : colours) std::printf("%02x", c);
  std::printf("\n");
  return 0;
}

int Load(const char* path, const char* fontFile, int width) {
  std::FILE* f = std::fopen(fontFile, "rb");
  uint8_t glyphs[4096];
  if (f == nullptr || std::fread(glyphs, 1, sizeof glyphs, f) != sizeof glyphs) {
    std::fprintf(stderr, "vt-probe: %s: not a 4096-byte .f16\n", fontFile);
    return 1;
  }
  std::fclose(f);
  const int fd = OpenTty(path);
  if (fd < 0) return 1;
  std::vector<uint8_t> data = terminal::ConsoleGlyphs(glyphs, 16, width);
  console_font_op op{};
  op.op = KD_FONT_OP_SET;
  op.width = static_cast<unsigned>(width);
  op.height = 16;
  op.charcount = 256;
  op.data = data.data();
  if (ioctl(fd, KDFONTOP, &op) != 0) {
    std::fprintf(stderr, "vt-probe: KDFONTOP: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int SetColours(const char* path, const char* hex) {
  uint8_t colours[48];
  if (std::strlen(hex) != 96) {
    std::fputs("vt-probe: a colour map is 96 hex digits\n", stderr);
    return 1;
  }
  for (int i = 0; i < 48; ++i) {
    const char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
    colours[i] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
  }
  const int fd = OpenTty(path);
  if (fd < 0) return 1;
  if (ioctl(fd, PIO_CMAP, colours) != 0) {
    std::fprintf(stderr, "vt-probe: PIO_CMAP: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int Refuse(char** command) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, KDFONTOP, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::fprintf(stderr, "vt-probe: seccomp: %s\n", std::strerror(errno));
    return 1;
  }
  execvp(command[0], command);
  std::fprintf(stderr, "vt-probe: %s: %s\n", command[0], std::strerror(errno));
  return 127;
}

int Job(char** command) {
  // Taking the terminal's foreground from the background would stop us with SIGTTOU.
  signal(SIGTTOU, SIG_IGN);
  if (setpgid(0, 0) != 0 || tcsetpgrp(0, getpgrp()) != 0) {
    std::fprintf(stderr, "vt-probe: job: %s\n", std::strerror(errno));
    return 1;
  }
  signal(SIGTTOU, SIG_DFL);
  execvp(command[0], command);
  std::fprintf(stderr, "vt-probe: %s: %s\n", command[0], std::strerror(errno));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "load") == 0)
    return Load(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 4 && std::strcmp(argv[1], "cmap") == 0) return SetColours(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "refuse") == 0) return Refuse(argv + 2);
  if (argc >= 3 && std::strcmp(argv[1], "job") == 0) return Job(argv + 2);
  std::fputs(
      "usage: vt-probe show TTY | load TTY F16 8|9 | cmap TTY HEX | refuse CMD [ARGS] | job CMD "
      "[ARGS]\n",
      stderr);
  return 2;
}
