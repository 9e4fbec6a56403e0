// The start of ADINTRO.COM. DOS loads a .COM file at offset 100h of one segment, with CS, DS,
// ES and SS all on its program segment prefix. Before the intro runs this checks for a 386
// and an x87, and for memory up to the end of the stack; zeroes the BSS; takes a stack of its
// own; installs the Ctrl-C (int 23h) and Ctrl-Break (int 1Bh) handlers; runs the static
// initialisers. The compiled C++ is 32-bit code in a 16-bit segment, so every call into it is
// a 32-bit near call, and the upper halves of ESP and the address registers stay zero.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // A 386: flags bits 12-15 are stuck at 1 on an 8086 and at 0 on a 286 in real mode.
        pushf
        pushf
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lno_386
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        testw   $0x7000, %ax
        jz      .Lno_386
        popf
        // An x87: after FNINIT its status word reads 0; with none the store never happens.
        fninit
        pushw   $0x5A5A
        movw    %sp, %bx
        fnstsw  (%bx)
        popw    %ax
        testb   %al, %al
        jnz     .Lno_x87
        // Memory: offset 2 of the prefix is the first segment past the program's block.
        movw    2, %ax
        movw    %cs, %dx
        subw    %dx, %ax
        cmpw    $program_paragraphs, %ax
        jb      .Lno_memory

        movw    $bss_start, %di
        movw    $bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movl    $stack_top, %esp
        xorl    %ebp, %ebp

        // int 1Bh is not restored by DOS at the end, so its old vector is kept for the exit.
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, old_ctrl_break
        movw    %es, old_ctrl_break + 2
        pushw   %ds
        popw    %es
        movw    $0x251B, %ax
        movw    $on_ctrl_break, %dx
        int     $0x21
        movw    $0x2523, %ax
        movw    $on_ctrl_c, %dx
        int     $0x21

        movw    $init_array_start, %si
.Linit:
        cmpw    $init_array_end, %si
        jae     .Lmain
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     .Linit
.Lmain:
        calll   _Z9IntroMainv
        movb    $0, %al
        jmp     ExitToDos

.Lno_386:
        popf
        movw    $.Lneeds_386, %dx
        jmp     .Lrefuse
.Lno_x87:
        movw    $.Lneeds_x87, %dx
        jmp     .Lrefuse
.Lno_memory:
        movw    $.Lneeds_memory, %dx
.Lrefuse:
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

// DOS calls int 23h for a Ctrl-C or Ctrl-Break that it finds during one of its services.
on_ctrl_c:
        movb    $0xFF, %al
        // falls through

// Puts int 1Bh back and ends the program with exit code AL. Called from C++ as
// ExitToDos(uint8_t) (regparm: the argument is in AL), and never returns.
        .globl  ExitToDos
ExitToDos:
        pushw   %ax
        pushw   %cs
        popw    %ds
        lds     old_ctrl_break, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ax
        movb    $0x4C, %ah
        int     $0x21

// The BIOS calls int 1Bh from the keyboard interrupt when Ctrl-Break is pressed: this only
// notes it, and the next service ends the program (dos/services.cpp).
on_ctrl_break:
        movb    $1, %cs:ctrl_break_pressed
        iret

        .section .rodata.start, "a"
.Lneeds_386:
        .ascii  "ADINTRO needs a 386 or later.\r\n$"
.Lneeds_x87:
        .ascii  "ADINTRO needs a 387 coprocessor or a 486DX.\r\n$"
.Lneeds_memory:
        .ascii  "ADINTRO needs more memory.\r\n$"

        .bss
        .globl  ctrl_break_pressed
ctrl_break_pressed:
        .byte   0
        .p2align 1
old_ctrl_break:
        .word   0, 0
