// GBBREAK.COM: a resident test helper that does what a real BIOS does on Ctrl-Break (set bit 7
// of 0040:0071, issue INT 1Bh), which DOSBox 0.74's keyboard never does. It acts only while
// some program has INT 1Bh hooked (the vector differs from the one found at installation),
// that is, while GLOWBUG.COM runs:
//   - at every timer tick (INT 1Ch) from the second tick of such a stretch on, issued from a
//     stack of its own, as when the keyboard interrupt comes in the middle of DOS or the BIOS;
//   - at every set-cursor-shape request (INT 10h AH=01h), before the BIOS serves it: points
//     of the program's run that are certain to come after its guard went in.
// It counts the breaks it raised in the intra-application area: ticks at 0040:00F0, cursor
// requests at 0040:00F2 (GBDUMP.COM reports both).
// GBBREAK C instead raises DOS's Ctrl-C interrupt 23h, once, at the first such cursor request
// (DOSBox never raises it), and raises nothing at the ticks; it counts it at 0040:00F2.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     .Linstall

.LtickHook:
        pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        testb   $1, %cs:.LraiseCtrlC
        jnz     .LtickIdle
        call    .LbreakVectorMoved
        jne     .Lhooked
.LtickIdle:
        movw    $0, %cs:.LhookedTicks
        jmp     .LtickDone
.Lhooked:
        incw    %cs:.LhookedTicks
        cmpw    $2, %cs:.LhookedTicks
        jb      .LtickDone
        movw    %ss, %cs:.LcallerStack + 2
        movw    %sp, %cs:.LcallerStack
        movw    %cs, %ax
        movw    %ax, %ss
        movw    $.LownStackTop, %sp
        orb     $0x80, 0x471
        int     $0x1B
        incw    0x4F0
        lssw    %cs:.LcallerStack, %sp
.LtickDone:
        popw    %ds
        popw    %ax
        ljmpw   *%cs:.LoldTick

.LvideoHook:
        cmpb    $0x01, %ah
        jne     .LvideoChain
        pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        call    .LbreakVectorMoved
        je      .LvideoDone
        testb   $1, %cs:.LraiseCtrlC
        jnz     .LctrlC
        orb     $0x80, 0x471
        int     $0x1B
        incw    0x4F2
        jmp     .LvideoDone
.LctrlC:
        cmpw    $0, 0x4F2
        jne     .LvideoDone
        incw    0x4F2
        int     $0x23                   // the program's handler ends the process from here
.LvideoDone:
        popw    %ds
        popw    %ax
.LvideoChain:
        ljmpw   *%cs:.LoldVideo

// ZF clear when the INT 1Bh vector (DS = 0) is not the one found at installation.
.LbreakVectorMoved:
        movw    0x6C, %ax
        cmpw    %cs:.LbreakAtInstall, %ax
        jne     1f
        movw    0x6E, %ax
        cmpw    %cs:.LbreakAtInstall + 2, %ax
1:      ret

        .p2align 1
.LbreakAtInstall: .word 0, 0
.LoldTick:        .word 0, 0
.LoldVideo:       .word 0, 0
.LcallerStack:    .word 0, 0
.LhookedTicks:    .word 0
.LraiseCtrlC:     .byte 0
        .skip   256
.LownStackTop:
.LresidentEnd:

.Linstall:
        cld
        // A C anywhere in the command tail (PSP:0081h, length at 0080h).
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    $0x81, %si
        jcxz    .LtailRead
.LnextTailByte:
        lodsb
        orb     $0x20, %al
        cmpb    $'c', %al
        jne     1f
        movb    $1, .LraiseCtrlC
1:      loop    .LnextTailByte
.LtailRead:
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, .LbreakAtInstall
        movw    %es, .LbreakAtInstall + 2
        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, .LoldTick
        movw    %es, .LoldTick + 2
        movw    $0x3510, %ax
        int     $0x21
        movw    %bx, .LoldVideo
        movw    %es, .LoldVideo + 2
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %ax, %es:0x4F0
        movw    %ax, %es:0x4F2
        movw    $0x251C, %ax
        movw    $.LtickHook, %dx
        int     $0x21
        movw    $0x2510, %ax
        movw    $.LvideoHook, %dx
        int     $0x21
        movw    $.LresidentEnd + 15, %dx  // paragraphs from the PSP on
        movb    $4, %cl
        shrw    %cl, %dx
        movw    $0x3100, %ax             // stay resident, exit code 0
        int     $0x21
