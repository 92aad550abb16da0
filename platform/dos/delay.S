// Delay(milliseconds): a wait exact to a few microseconds, for little processor time.
//
// The AT BIOS's wait (INT 15h AH=86h) lets the machine idle (DOSBox sleeps through it), but
// it counts in ticks of the 1024 Hz real-time clock, 976.6 us: it ends up to a tick after
// the time asked where the count starts with the call (DOSBox: 28 ms take 28.3) or up to a
// tick before where the clock runs free. So the BIOS is asked for all but `BiosSlack` of
// what is left, and channel 0 of the PIT measures every part and counts out the rest.
//
// Channel 0 runs at 1.193182 MHz in mode 3, as the BIOS sets it up: its count goes down by
// two a clock and sweeps the 65536 counts twice a 54.9 ms period, so the difference of two
// reads is the time between them, in counts of 0.419 us, while they are less than 27.46 ms
// apart. No BIOS wait is asked for more than `LongestBios`, so that even a late one stays
// below that.
//
// Compiled code calls it with the milliseconds in AX (-mregparm=3) and a CALLL.

        .set    BiosSlack, 2600         // counts: one RTC tick (2330) and a margin, 1.09 ms
        .set    LongestBios, 59660      // counts: 25 ms

        .code16
        .section .text.Delay, "ax"
        .globl  _Z5Delayt
_Z5Delayt:
        pushal
        movzwl  %ax, %eax
        imull   $2386, %eax, %esi       // ESI: the counts still to wait (2386.364 a ms)
        call    .LreadCount
        movw    %ax, %bx                // BX: the count at the latest read
.Lwait:
        movl    %esi, %eax
        subl    $BiosSlack, %eax
        jbe     .Lmeasure               // the rest is the PIT's alone
        cmpl    $LongestBios, %eax
        jbe     1f
        movl    $LongestBios, %eax
1:      imull   $429, %eax, %eax
        shrl    $10, %eax               // counts to microseconds (x 0.41895, a little under)
        movw    %ax, %dx
        xorw    %cx, %cx                // CX = 0: DOSBox mishandles waits of 65.5 ms and more
        movb    $0x86, %ah
        pushl   %esi                    // BIOSes may use the upper halves of the registers
        int     $0x15
        popl    %esi
.Lmeasure:
        call    .LreadCount
        xchgw   %ax, %bx
        subw    %bx, %ax                // the counts gone since the latest read
        movzwl  %ax, %eax
        subl    %eax, %esi
        ja      .Lwait                  // neither past nor at the end
        popal
        retl

// AX = channel 0's count, latched so that its two bytes belong together.
.LreadCount:
        pushfw
        cli
        movb    $0x00, %al              // latch channel 0
        outb    %al, $0x43
        inb     $0x40, %al
        movb    %al, %ah
        inb     $0x40, %al
        xchgb   %al, %ah
        popfw
        ret
