// GBTICK.COM D: the BIOS tick (low word of 0040:006C) into word D (a digit 0-7) of the
// intra-application area 0040:00F0, which GBDUMP.COM writes out: a batch file marks the
// ticks between runs of other programs with it, and nothing runs between but DOS's loading.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movb    0x0082, %bl             // the command tail: " D\r"
        subb    $'0', %bl
        andw    $0x0007, %bx
        shlw    $1, %bx
        movw    $0x0040, %ax
        movw    %ax, %es
        movw    %es:0x006C, %ax
        movw    %ax, %es:0x00F0(%bx)
        movw    $0x4C00, %ax
        int     $0x21
