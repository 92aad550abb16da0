// CallInterrupt(vector, regs): INT `vector` with the whole register set of `regs` loaded,
// DS and ES included, and what the service hands back stored into `regs`.
//
// Compiled with -mregparm=3: the vector comes in AL, the address of `regs` in EDX (an offset
// in the program's segment, as every pointer of the tiny model). Layout of Registers:
// AX 0, BX 2, CX 4, DX 6, BP 8, SI 10, DI 12, DS 14, ES 16, Flags 18.
//
// The vector is patched into the INT instruction itself: the 8086 family has no INT with a
// register operand. The near jump after the store empties the prefetch queue of the 386 and
// 486, which would otherwise run the old byte.

        .code16
        .section .text.CallInterrupt, "ax"
        .globl  _Z13CallInterrupthR9Registers
_Z13CallInterrupthR9Registers:
        pushal                          // BIOSes may use the upper halves of the registers
        pushw   %ds
        pushw   %es
        movb    %al, .LvectorByte
        jmp     .Lpatched
.Lpatched:
        pushw   %dx                     // the address of `regs`, for the way back
        movw    %dx, %bx
        movw    0(%bx), %ax
        movw    4(%bx), %cx
        movw    6(%bx), %dx
        movw    8(%bx), %bp
        movw    10(%bx), %si
        movw    12(%bx), %di
        movw    16(%bx), %es
        pushw   14(%bx)
        movw    2(%bx), %bx
        popw    %ds
        .byte   0xCD                    // INT imm8
.LvectorByte:
        .byte   0x00
        pushfw
        pushw   %ds
        pushw   %bx
        pushw   %bp
        movw    %sp, %bp                // BP addresses the stack: bp 0, bx 2, ds 4, flags 6, regs 8
        movw    8(%bp), %bx
        pushw   %cs                     // the tiny model: the program's data is in its code segment
        popw    %ds
        movw    %ax, 0(%bx)
        movw    %cx, 4(%bx)
        movw    %dx, 6(%bx)
        movw    %si, 10(%bx)
        movw    %di, 12(%bx)
        movw    %es, 16(%bx)
        movw    0(%bp), %ax
        movw    %ax, 8(%bx)
        movw    2(%bp), %ax
        movw    %ax, 2(%bx)
        movw    4(%bp), %ax
        movw    %ax, 14(%bx)
        movw    6(%bp), %ax
        movw    %ax, 18(%bx)
        addw    $10, %sp
        popw    %es
        popw    %ds
        popal
        retl
