// The entry of a .COM program: DOS jumps to offset 100h with CS = DS = ES = SS = the PSP's
// segment and SP at the top of the free memory of that segment.
//
// Only 8086 instructions may run until the processor is known: the compiled code is 32-bit
// code with operand-size prefixes, which an 8086 or a 286 would run as something else.
// FLAGS bits 12-15 tell the generations apart: an 8086/8088 always has them set, a 286 in real
// mode always has them clear, a 386 or later can set bits 12-14. The 286's refusal is not the
// original's (docs/differences.md); held by ProcessorCheck and DosboxRun.OldProcessors....

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        pushf
        pop     %bx                     // the flags as DOS left them, to put back
        mov     %bx, %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lon8086
        mov     %bx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %bx
        popf
        test    $0x7000, %ax
        jz      .Lon286

        // A 386 or later from here on. The BSS: ES is the program's segment, as DOS hands it over.
        mov     $__bss_start, %di
        mov     $__bss_bytes, %cx       // its size, worked out by the linker
        xor     %al, %al
        rep stosb
        movb    $2, ProcessorFound      // Cpu386

        // Compiled code addresses its stack through ESP: its high half must be zero.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        calll   _Z10RunProcessv             // compiled code returns with RETL; this one never does

.Lon8086:
        mov     $.LmessageFor8086, %dx
        mov     $.LmessageFor8086End - .LmessageFor8086, %cx
        jmp     .Lrefuse
.Lon286:
        mov     $.LmessageFor286, %dx
        mov     $.LmessageFor286End - .LmessageFor286, %cx
.Lrefuse:
        mov     $0x40, %ah              // write to a handle: standard output, redirectable
        mov     $1, %bx
        int     $0x21
        mov     $0x4CFE, %ax            // end with exit code 254
        int     $0x21

.LmessageFor8086:
        .ascii  "CPU > 8086 required\r\n"
.LmessageFor8086End:
.LmessageFor286:
        .ascii  "CPU > 80286 required\r\n"
.LmessageFor286End:

        .section .bss.processor, "aw", @nobits
        .globl  ProcessorFound
ProcessorFound:
        .byte   0
