// GBFRAMES.COM: a resident meter of the BIOS waits (INT 15h AH=86h) of the programs that run
// after it. In the intra-application area it keeps: at 0040:00F4 the number of waits, at
// 00F6 those of 28 ms (the band's frames), at 00F8 and 00FA the BIOS tick (low word of
// 0040:006C) at the 1st and at the 401st of those, at 00FC and 00FE the tick at the first
// and at the latest 10 ms wait (the row-drop wipe's steps). GBDUMP.COM reports them.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     .Linstall

.LwaitHook:
        cmpw    $0x8600, %ax
        jne     .Lchain
        pushw   %ds
        pushw   %ax
        xorw    %ax, %ax
        movw    %ax, %ds
        incw    0x4F4
        movw    0x46C, %ax
        cmpw    $28000, %dx
        jne     .LnotFrame
        incw    0x4F6
        cmpw    $1, 0x4F6
        jne     1f
        movw    %ax, 0x4F8
1:      cmpw    $401, 0x4F6
        jne     .Ldone
        movw    %ax, 0x4FA
        jmp     .Ldone
.LnotFrame:
        cmpw    $10000, %dx
        jne     .Ldone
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
