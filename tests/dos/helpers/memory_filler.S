// GBFILL.COM N: stays resident in all the memory DOS gave it but the last N KiB, so that the
// program started next gets a block of about N KiB (the largest free one) instead of the
// rest of conventional memory.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        movw    $0x0081, %si            // the command tail: " N\r"
        xorw    %bx, %bx
        movb    $10, %cl
.Ldigit:
        lodsb
        cmpb    $' ', %al
        je      .Ldigit
        subb    $'0', %al
        cmpb    $9, %al
        ja      .Lparsed
        cbtw
        xchgw   %ax, %bx
        mulb    %cl
        addw    %ax, %bx                // BX = BX * 10 + digit (N below 260)
        jmp     .Ldigit
.Lparsed:
        movb    $6, %cl
        shlw    %cl, %bx                // KiB to paragraphs
        incw    %bx                     // and the memory control block of the free rest
        movw    0x0002, %dx             // the first paragraph past this block
        movw    %cs, %ax
        subw    %ax, %dx
        subw    %bx, %dx                // the paragraphs to keep
        movw    $0x3100, %ax            // stay resident, exit code 0
        int     $0x21
