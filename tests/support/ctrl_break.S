// CTRLBRK.COM N: a resident DOS program for the DOSBox tests that does what the keyboard BIOS
// does when Ctrl-Break is pressed, calling int 1Bh from a hardware interrupt, once, N timer
// ticks (18.2 a second) after it was started. DOSBox 0.74 has no key that makes its BIOS call
// int 1Bh, so a batch file starts this before ADINTRO.COM to press Ctrl-Break in its run.
// The timer's int 1Ch hook counts the ticks and then goes on to the handler it replaced.
        .code16
        .text
        .globl _start
_start:
        // N from the command tail at 81h, decimal, after blanks; anything else ends it.
        movw    $0x81, %si
        xorw    %bx, %bx
.Lblank:
        lodsb
        cmpb    $' ', %al
        je      .Lblank
.Ldigit:
        subb    $'0', %al
        jb      .Lnumber
        cmpb    $9, %al
        ja      .Lnumber
        imulw   $10, %bx, %bx
        xorb    %ah, %ah
        addw    %ax, %bx
        lodsb
        jmp     .Ldigit
.Lnumber:
        movw    %bx, ticks_left
        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, old_tick
        movw    %es, old_tick + 2
        movw    $0x251C, %ax
        movw    $on_tick, %dx
        int     $0x21
        // Stays resident up to the end of its data: AH=31h keeps DX paragraphs.
        movw    $((resident_end - _start + 0x100 + 15) >> 4), %dx
        movw    $0x3100, %ax
        int     $0x21

on_tick:
        cmpw    $0, %cs:ticks_left
        je      .Lchain
        decw    %cs:ticks_left
        jnz     .Lchain
        int     $0x1B
.Lchain:
        ljmp    *%cs:old_tick

ticks_left:
        .word   0
old_tick:
        .word   0, 0
resident_end:
