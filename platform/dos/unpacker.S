// The front of GLOWBUG.COM: the program image follows it as one LZ4 block, and this code
// makes the image out of it at 100h, where DOS would have loaded the image itself, then
// jumps there. It runs before the processor is known, so it is 8086 code throughout.
//
// In the segment DOS gave the .COM (DS = ES = SS = CS = the PSP's):
//   1. the memory check: the block DOS gave must reach past the image, its BSS and its
//      stack, and past the moved copy below; else "Not enough memory" and exit code 254,
//      nothing moved. A block of less than 64 KiB gets the stack at its top;
//   2. the file (this code and the packed block) is copied to `CopyAt`, past the end of the
//      image to be made and past the file itself, and runs on there: the code from here on
//      addresses nothing but through its registers and relative jumps;
//   3. the block is unpacked to 0100h, reading from the copy;
//   4. a jump to 0100h, with DS, ES, SS and SP as DOS left them.
//
// The LZ4 block format: sequences of a token (high nibble the literal count, low nibble the
// match length minus 4; a nibble of 15 continues in bytes, each added, until one below 255),
// the literals, a 2-byte little-endian offset back into the output and the match, copied
// byte by byte, so that it may overlap what it copies. The last sequence has only literals.
//
// glowbug-pack fills the three words at the end and puts the block right after them.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        movw    0x0002, %ax             // PSP: the first paragraph past the memory DOS gave
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    .Lneeded, %ax
        jb      .LnotEnough
        cmpw    $0x1000, %ax
        jae     1f
        movb    $4, %cl                 // less than a segment: the stack goes to its top,
        shlw    %cl, %ax                // where DOS itself puts it (DOSBox leaves SP at
        xchgw   %ax, %sp                // FFFEh, past the memory it gave)
1:

        movw    $0x0100, %si
        movw    .LcopyAt, %di
        movw    .LfileBytes, %cx
        leaw    .Lmoved - 0x100(%di), %ax
        leaw    .Lpacked - 0x100(%di), %bx
        rep movsb
        jmp     *%ax

.Lmoved:
        movw    %di, %bp                // the end of the block, in the copy
        movw    %bx, %si                // its start
        movw    $0x0100, %di
        pushw   %di                     // where the last RET goes
.Lsequence:
        lodsb                           // the token
        movw    %ax, %dx
        movb    $4, %cl
        shrb    %cl, %al
        call    .Llength                // the literal count
        rep movsb
        cmpw    %bp, %si
        jae     .Ldone
        lodsw                           // the match's offset back
        xchgw   %ax, %bx
        xchgw   %ax, %dx                // the token again
        andb    $0x0F, %al
        call    .Llength                // the match length, its bytes after the offset
        addw    $4, %cx
        pushw   %si
        movw    %di, %si
        subw    %bx, %si
        rep movsb                       // the match, out of what is made already
        popw    %si
        jmp     .Lsequence

// A length: the nibble in AL, continued from SI when it is 15; into CX, AH cleared.
.Llength:
        xorb    %ah, %ah
        movw    %ax, %cx
        cmpb    $15, %al
        jne     2f
1:      lodsb
        addw    %ax, %cx
        cmpb    $255, %al
        je      1b
2:      ret

.Ldone:
        ret                             // to 0100h, with SP back where DOS put it

.LnotEnough:
        movw    $.Lmessage, %dx
        movb    $0x09, %ah              // to standard output, up to the '$'
        int     $0x21
        movw    $0x4CFE, %ax            // exit code 254, as for a processor or display refused
        int     $0x21

.Lmessage:
        .ascii  "Not enough memory\r\n$"

.Lneeded:       .word 0                 // paragraphs from the PSP on that the run needs
.LcopyAt:       .word 0                 // where the file's copy starts
.LfileBytes:    .word 0                 // the whole file: this code and the block
.Lpacked:
