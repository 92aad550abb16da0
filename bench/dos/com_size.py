#!/usr/bin/env python3
"""Prints the size of GLOWBUG.COM and its pieces (the unpacker and the packed block), and what
the program image it unpacks is made of: code, read-only data (the art among it),
initialised data; and the BSS and stack that follow it in its 64 KiB segment.

usage: com_size.py GLOWBUG.COM GLOWUNP.COM GLOWUNP.ELF UNPACKER.BIN
(GLOWUNP.COM is the image, the ELF the image as linked before llvm-objcopy;
`cmake --build --preset dos --target bench_dos_size` passes them all)."""
import gzip
import lzma
import os
import shutil
import subprocess
import sys

GOAL = 6600
ART = ("LogoBlock", "ScrollTextBlock", "TitleFont", "TextFont")


def tool(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    sys.exit("com_size.py: none of %s found" % ", ".join(names))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    packed, com, elf, unpacker = sys.argv[1:5]
    size = tool("llvm-size-14", "llvm-size")
    nm = tool("llvm-nm-14", "llvm-nm")
    sections = {}
    for line in subprocess.run([size, "-A", elf], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0].startswith("."):
            sections[parts[0]] = int(parts[1])
    art = 0
    for line in subprocess.run([nm, "-S", "-C", elf], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) >= 4 and parts[3] in ART:
            art += int(parts[1], 16)
    total = os.path.getsize(com)
    code = sections.get(".start", 0) + sections.get(".text", 0)
    rodata = sections.get(".rodata", 0)
    data = sections.get(".data", 0)
    bss = sections.get(".bss", 0)

    def share(n):
        return "%6d bytes  %5.1f %%" % (n, 100.0 * n / total if total else 0)

    file_bytes = os.path.getsize(packed)
    stub = os.path.getsize(unpacker)
    with open(packed, "rb") as f:
        words = f.read(stub)[-6:]
    needed = int.from_bytes(words[0:2], "little") * 16
    print("GLOWBUG.COM         %6d bytes  (goal %d: %s by %d)" %
          (file_bytes, GOAL, "under" if file_bytes <= GOAL else "over", abs(GOAL - file_bytes)))
    print("  unpacker          %6d bytes" % stub)
    print("  packed stream     %6d bytes  (%.1f %% of the image)" %
          (file_bytes - stub, 100.0 * (file_bytes - stub) / total if total else 0))
    with open(com, "rb") as f:
        image = f.read()
    print("The image packed by general coders (its information floor, no unpacker counted)")
    raw_lzma = lzma.compress(image, format=lzma.FORMAT_RAW, filters=[{
        "id": lzma.FILTER_LZMA1, "preset": 9 | lzma.PRESET_EXTREME, "lc": 0, "lp": 0, "pb": 0}])
    print("  raw LZMA (lc 0, lp 0, pb 0, -9e) %6d bytes" % len(raw_lzma))
    zstd = shutil.which("zstd")
    if zstd:
        out = subprocess.run([zstd, "--ultra", "-22", "-c", "-q", com], capture_output=True,
                             check=True).stdout
        print("  zstd --ultra -22                 %6d bytes" % len(out))
    else:
        print("  zstd --ultra -22                 not measured: no zstd here")
    print("  gzip -9                          %6d bytes" % len(gzip.compress(image, 9, mtime=0)))
    print("  GLOWBUG.COM over raw LZMA: %.2f x" % (file_bytes / len(raw_lzma)))
    print("  memory it needs   %6d bytes  from the PSP on (image, BSS, stack, the copy)" % needed)
    print("The image (GLOWUNP.COM, what it unpacks to 0100h)")
    print("                    %6d bytes" % total)
    print("  code              " + share(code))
    print("  constants         " + share(rodata))
    print("    of which art    " + share(art))
    print("  data (.data)      " + share(data))
    print("  code and data without the art: %d bytes" % (total - art))
    print("BSS after the image %6d bytes; stack from %04Xh up to FFFEh" %
          (bss, 0x100 + total + bss))


if __name__ == "__main__":
    main()
