/* A .COM image: loaded at offset 100h of one segment that holds code, data and stack (the
   tiny model). The start-up code comes first, at 100h; the BSS stays out of the file. The
   constants, in the order of their names (whatever order the build lists the sources in),
   come between the start-up and the rest of the code: packed by glowbug-pack's coder,
   GLOWBUG.COM comes out smallest that way of the layouts tried. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .start : { *(.text.start) }
  .rodata : { *(SORT_BY_NAME(.rodata .rodata.*)) }
  .text : { *(.text .text.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  __bss_bytes = __bss_end - __bss_start;
  /* What is left of the segment is the stack; 4 KiB is far more than the deepest call. The
     first offset a run never touches, as a word outside the image, for glowbug-pack. */
  __memory_top = __bss_end + 0x1000;
  .memory_top 0 (INFO) : { SHORT(__memory_top) }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.llvm_addrsig) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run in a .COM")
  ASSERT(__memory_top <= 0x10000, "the program leaves its stack less than 4 KiB")
}
