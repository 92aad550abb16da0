// The interrupt entries behind InterruptEntry: what an interrupt vector of the program points
// at. Each slot pushes its number and joins the common part, which saves every register,
// makes the program's segment addressable, calls the slot's compiled routine and returns
// with IRET.
//
// The interrupt may come from anywhere: from the BIOS's keyboard interrupt on another
// program's stack, from DOS on its own. Compiled code of the tiny model reaches its locals
// through SS and ESP and its data through DS, so SS must be the program's segment and the
// upper half of ESP zero: on a foreign stack the entry moves to a stack of its own. On the
// program's own stack (SS = CS: the program itself, or a nested entry) it stays where it is.

#include "platform/interrupt_entry_slots.h"

        .code16
        .set    SlotCount, INTERRUPT_ENTRY_SLOTS

        .section .text.InterruptEntries, "ax"
.Lcommon:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %sp, %bp
        movw    40(%bp), %si            // the slot number, above the 40 bytes saved
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %dx
        movw    %sp, %cx
        cmpw    %ax, %dx
        je      .Lstacked
        movw    %ax, %ss                // no interrupt comes between these two moves
        movw    $InterruptStackTop, %sp // ESP's upper half is cleared just below
.Lstacked:
        movzwl  %sp, %esp
        pushw   %dx                     // the stack to go back to
        pushw   %cx
        cld                             // compiled code relies on an ascending direction
        shlw    $2, %si                 // 4 bytes a routine's address
        calll   *InterruptSlotRoutines(%si)
        popw    %cx
        popw    %ss                     // no interrupt comes between this and the next move
        movw    %cx, %sp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        addw    $2, %sp                 // the slot number
        iret


        // Written out byte by byte so that every slot is 4 bytes, as interrupt_entries.cpp
        // counts them.
        .globl  InterruptSlots
InterruptSlots:
        .set    slot, 0
        .rept   SlotCount
        .byte   0x6A, slot              // PUSH imm8: a 186 instruction, past the processor check
        .byte   0xEB, .Lcommon - (. + 1) // JMP short, backwards
        .set    slot, slot + 1
        .endr

        .section .bss.InterruptEntries, "aw", @nobits
        .globl  InterruptSlotRoutines
        .p2align 2
InterruptSlotRoutines:
        .skip   4 * SlotCount
        .p2align 1
        // Deep enough for the deepest routine: the Ctrl-C end, which puts back the vectors
        // through DOS and ends the process from inside the interrupt.
        .skip   512
InterruptStackTop:
