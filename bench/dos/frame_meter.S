// GBFRAMES.COM: a resident meter of the BIOS waits (INT 15h AH=86h) of the programs that run
// after it. In the intra-application area it keeps: at 0040:00F4 the number of waits, at
// 00F6 those that begin a band frame, at 00F8 and 00FA the BIOS tick (low word of
// 0040:006C) at the 1st and at the 401st of those, at 00FC and 00FE the tick at the first
// and at the latest that begins a step of the row-drop wipe. GBDUMP.COM reports them.
//
// The program's wait of 28 ms (a frame) asks the BIOS first for 25 ms, its wait of 10 ms (a
// step) for all but 1.1 ms; what follows either asks for less than 2.5 ms. So a BIOS wait of
// 20 ms or more begins a frame, one from 5 to 20 ms a step.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     .Linstall

.LwaitHook:
        cmpb    $0x86, %ah              // AL is not the BIOS's business
        jne     .Lchain
        pushw   %ds
        pushw   %ax
        xorw    %ax, %ax
        movw    %ax, %ds
        incw    0x4F4
        movw    0x46C, %ax
        cmpw    $20000, %dx
        jb      .LnotFrame
        incw    0x4F6
        cmpw    $1, 0x4F6
        jne     1f
        movw    %ax, 0x4F8
1:      cmpw    $401, 0x4F6
        jne     .Ldone
        movw    %ax, 0x4FA
        jmp     .Ldone
.LnotFrame:
        cmpw    $5000, %dx
        jb      .Ldone
        testb   $1, %cs:.LstepSeen
        jnz     2f
        movw    %ax, 0x4FC
        movb    $1, %cs:.LstepSeen
2:      movw    %ax, 0x4FE
.Ldone:
        popw    %ax
        popw    %ds
.Lchain:
        ljmpw   *%cs:.LoldWait

        .p2align 1
.LoldWait:  .word 0, 0
.LstepSeen: .byte 0
.LresidentEnd:

.Linstall:
        cld
        movw    $0x3515, %ax
        int     $0x21
        movw    %bx, .LoldWait
        movw    %es, .LoldWait + 2
        xorw    %ax, %ax
        movw    %ax, %es
        movw    $0x4F4, %di
        movw    $6, %cx
        rep stosw
        movw    $0x2515, %ax
        movw    $.LwaitHook, %dx
        int     $0x21
        movw    $.LresidentEnd + 15, %dx  // paragraphs from the PSP on
        movb    $4, %cl
        shrw    %cl, %dx
        movw    $0x3100, %ax             // stay resident, exit code 0
        int     $0x21
