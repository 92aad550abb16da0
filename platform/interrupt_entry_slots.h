/* The number of interrupt entries the platform keeps: the program hooks three interrupts
   (the console's Ctrl-Break, Ctrl-C, the guard's Ctrl-Break). A macro, and nothing else in
   this file, because platform/dos/interrupt_entry.S lays the slots out from it: the
   assembler's preprocessor reads this header as the compiler does. */
#pragma once

#define INTERRUPT_ENTRY_SLOTS 4
