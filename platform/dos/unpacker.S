// The front of GLOWBUG.COM: the program image follows it as one packed stream, and this code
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
// The other registers are not kept, and nothing needs them. DOS documents only AL and AH at a
// .COM's start (00h or FFh: whether the drive letters of the first and second FCB at 005Ch
// and 006Ch are valid; the interrupt list, INT 21h AX=4B00h); MS-DOS 5 and later happen to
// leave BX = 0000h, CX = 00FFh, DX = the PSP's segment, SI = 0100h, DI = SP = FFFEh and BP
// = 091Ch (a leftover of DOS's own stack, varying with the version), and DOSBox sets the
// same (AX = BX, CX = 00FFh, DX = PSP, SI = IP, DI = SP, BP = 091Ch). The image reads none
// of them: start.S begins with the flags (IF is left as DOS set it, DF it clears itself),
// takes its segments from DS, ES and SS and its stack from SP, and zeroes EBP before the
// compiled code, which takes no arguments; the command tail and the FCBs are never read. So
// AX, BX, CX, DX, SI, DI and BP are this code's to use.
//
// The packed form (common/pack/lz_gamma.h tells it whole): LZ77 in one stream of bits and
// bytes, literal runs and matches with Elias-gamma counts, a match's offset as a gamma-coded
// high part and a byte, a match at the last offset again for one bit after a literal run.
// The bits come out of DL, topped up a byte at a time behind a marker bit; literals and
// offset bytes come straight from SI, so no register holds the stream's end: an offset high
// part of 256 ends it.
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
        movw    %bx, %si                // the stream, in the copy
        movw    $0x0100, %di
        pushw   %di                     // where the last RET goes
        movb    $0x80, %dl              // no bits yet: the marker alone
.LafterMatch:                           // and at the start
        call    .Lbit
        jc      .Lnew
        call    .Lgamma                 // a literal run
        rep movsb
        call    .Lbit
        jnc     .Lnew
        call    .Lgamma                 // a match at the last offset
        jmp     .Lcopy
.Lnew:
        call    .Lgamma                 // the offset's high part, plus one
        orb     %ch, %ch                // 256: the end
        jnz     .Ldone
        decw    %cx
        movb    %cl, %ch
        lodsb
        movb    %al, %cl
        incw    %cx
        movw    %cx, %bp                // the offset, kept for a match at it again
        call    .Lgamma
        incw    %cx                     // a new match is two bytes or more
.Lcopy:
        pushw   %si
        movw    %di, %si
        subw    %bp, %si
        rep movsb                       // byte by byte: it may overlap what it copies
        popw    %si
        jmp     .LafterMatch

// An Elias-gamma value into CX: while a 1 comes, one more bit below the top one.
.Lgamma:
        movw    $1, %cx
1:      call    .Lbit
        jnc     2f
        call    .Lbit
        rclw    $1, %cx
        jmp     1b
2:      ret

// The next bit in CF. DL holds the bits left over a 1 that marks their end: when only the
// marker is shifted out, the next byte comes in behind a new marker.
.Lbit:
        addb    %dl, %dl
        jnz     3f
        movb    (%si), %dl
        incw    %si
        adcb    %dl, %dl
3:
.Ldone:                                 // to 0100h, with SP back where DOS put it
        ret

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
