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
        movw    %dx, %si                // the nine registers in, by way of the stack (ES is
        subw    $18, %sp                // the program's segment, as compiled code keeps it)
        movw    %sp, %di
        movw    $9, %cx
        rep movsw
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %bp
        popw    %si
        popw    %di
        popw    %ds
        popw    %es
        .byte   0xCD                    // INT imm8
.LvectorByte:
        .byte   0x00
        pushfw                          // the ten words out in the layout's order, from
        pushw   %es                     // the stack to `regs`
        pushw   %ds
        pushw   %di
        pushw   %si
        pushw   %bp
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        pushw   %cs                     // the tiny model: the program's data and its stack are
        popw    %ds                     // in its code segment
        pushw   %cs
        popw    %es
        movw    %sp, %si
        movw    20(%si), %di
        movw    $10, %cx
        cld                             // as compiled code keeps it, whatever the service left
        rep movsw
        addw    $22, %sp
        popw    %es
        popw    %ds
        popal
        retl
