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
// GBBREAK N (a number) raises one break at the N-th INT 21h AH=35h or AH=25h request made
// after it is installed, before DOS serves it, and none at the ticks or the cursor requests:
// start-up's requests, which come before any program has INT 1Bh hooked. With C it is DOS's
// Ctrl-C as MS-DOS raises it with BREAK on: INT 23h with the caller's registers and stack; a
// handler that returns lets the request go on, and while INT 23h is still the vector found
// at installation (DOS's own handler; DOSBox's would return) the process ends with exit
// code 0, as MS-DOS's handler ends it. It counts the break at 0040:00F2 and keeps the
// caller's CS, the segment of the program that made the request, at 0040:00F4.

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
        cmpw    $0, %cs:.LraiseAtRequest
        jne     .LtickIdle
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
        cmpw    $0, %cs:.LraiseAtRequest
        jne     .LvideoDone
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

.LdosHook:
        cmpb    $0x35, %ah
        je      1f
        cmpb    $0x25, %ah
        jne     .LdosChain
1:      cmpw    $0, %cs:.LraiseAtRequest
        je      .LdosChain
        incw    %cs:.LrequestsSeen
        pushw   %ax
        movw    %cs:.LrequestsSeen, %ax
        cmpw    %cs:.LraiseAtRequest, %ax
        popw    %ax
        jne     .LdosChain
        pushw   %bp
        pushw   %ax
        pushw   %ds
        movw    %sp, %bp
        movw    8(%bp), %ax             // the caller's CS, above BP, AX, DS and its IP
        xorw    %bp, %bp
        movw    %bp, %ds
        movw    %ax, 0x4F4
        incw    0x4F2
        testb   $1, %cs:.LraiseCtrlC
        jnz     .LrequestCtrlC
        orb     $0x80, 0x471
        int     $0x1B
        popw    %ds
        popw    %ax
        popw    %bp
        jmp     .LdosChain
.LrequestCtrlC:
        movw    0x8C, %ax
        cmpw    %cs:.LctrlCAtInstall, %ax
        jne     .LprogramsCtrlC
        movw    0x8E, %ax
        cmpw    %cs:.LctrlCAtInstall + 2, %ax
        jne     .LprogramsCtrlC
        popw    %ds
        popw    %ax
        popw    %bp
        movw    $0x4C00, %ax            // DOS's own handler: the process ends here
        jmp     .LdosChain
.LprogramsCtrlC:
        popw    %ds
        popw    %ax
        popw    %bp
        int     $0x23
.LdosChain:
        ljmpw   *%cs:.LoldDos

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
.LoldDos:         .word 0, 0
.LctrlCAtInstall: .word 0, 0
.LraiseAtRequest: .word 0
.LrequestsSeen:   .word 0
.LcallerStack:    .word 0, 0
.LhookedTicks:    .word 0
.LraiseCtrlC:     .byte 0
        .skip   256
.LownStackTop:
.LresidentEnd:

.Linstall:
        cld
        // A C anywhere in the command tail (PSP:0081h, length at 0080h), and its digits, as
        // one decimal number.
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    $0x81, %si
        jcxz    .LtailRead
.LnextTailByte:
        lodsb
        cmpb    $'0', %al
        jb      1f
        cmpb    $'9', %al
        ja      1f
        subb    $'0', %al
        xorb    %ah, %ah
        movw    %ax, %bx
        movw    .LraiseAtRequest, %ax
        movw    $10, %dx
        mulw    %dx
        addw    %bx, %ax
        movw    %ax, .LraiseAtRequest
        jmp     2f
1:      orb     $0x20, %al
        cmpb    $'c', %al
        jne     2f
        movb    $1, .LraiseCtrlC
2:      loop    .LnextTailByte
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
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, .LoldDos
        movw    %es, .LoldDos + 2
        movw    $0x3523, %ax
        int     $0x21
        movw    %bx, .LctrlCAtInstall
        movw    %es, .LctrlCAtInstall + 2
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %ax, %es:0x4F0
        movw    %ax, %es:0x4F2
        movw    %ax, %es:0x4F4
        movw    $0x251C, %ax
        movw    $.LtickHook, %dx
        int     $0x21
        movw    $0x2510, %ax
        movw    $.LvideoHook, %dx
        int     $0x21
        movw    $0x2521, %ax            // the last: its own requests are not counted
        movw    $.LdosHook, %dx
        int     $0x21
        movw    $.LresidentEnd + 15, %dx  // paragraphs from the PSP on
        movb    $4, %cl
        shrw    %cl, %dx
        movw    $0x3100, %ax             // stay resident, exit code 0
        int     $0x21
