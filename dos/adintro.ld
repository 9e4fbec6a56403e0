/* ADINTRO.COM: one flat image loaded at offset 100h of the program's segment, the start-up
   first. The BSS and the stack follow it in memory, not in the file. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 4096;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    init_array_end = .;
  }
  .data : { *(.data .data.*) image_end = .; }
  .bss (NOLOAD) : {
    . = ALIGN(16);
    bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    . += STACK_SIZE;
    stack_top = .;
    bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.eh_frame_hdr) }
}

/* The program segment prefix at offset 0, and the memory the program needs in paragraphs. */
program_segment_prefix = 0;
program_paragraphs = (stack_top + 15) >> 4;
ASSERT(stack_top <= 0xFFF0, "ADINTRO.COM and its stack do not fit into one segment")
ASSERT(image_end - 0x100 <= 16384, "ADINTRO.COM is larger than 16 KB")
