// Hand-written pieces of GBPRIMS.COM: an interrupt handler that changes every register in a
// known way, and a call of an interrupt from a stack outside the program's segment.

        .code16
        .section .text.PrimitiveStubs, "ax"

// INT handler: AX..DI, BP, DS and ES each come back one higher, and CF set in the flags that
// IRET restores (the flags image above IP and CS).
        .globl  RegisterBumper
RegisterBumper:
        incw    %ax
        incw    %bx
        incw    %cx
        incw    %dx
        incw    %si
        incw    %di
        incw    %bp
        pushw   %ax
        movw    %ds, %ax
        incw    %ax
        movw    %ax, %ds
        movw    %es, %ax
        incw    %ax
        movw    %ax, %es
        popw    %ax
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              // above BP: IP, CS, FLAGS
        popw    %bp
        iret

// CallOnForeignStack(vector in AL): INT `vector` with SS:SP in the segment after the
// program's, as when an interrupt comes during DOS or the BIOS. Compiled code calls it with
// CALLL (regparm: AL).
        .globl  _Z18CallOnForeignStackh
_Z18CallOnForeignStackh:
        pushal
        movb    %al, .LforeignVector
        jmp     1f
1:      movw    %ss, %cs:.LsavedStack + 2
        movw    %sp, %cs:.LsavedStack
        movw    %cs, %ax
        addw    $0x1000, %ax
        movw    %ax, %ss                // no interrupt comes between these two moves
        movl    $0xFFF0, %esp
        .byte   0xCD                    // INT imm8
.LforeignVector:
        .byte   0
        lssw    %cs:.LsavedStack, %sp
        popal
        retl

        .p2align 1
.LsavedStack: .word 0, 0
