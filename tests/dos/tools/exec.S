/* int 21h AH=4Bh, load (AL=1) or load and execute (AL=0). DOS 2 loses every
 * register across the call, SS:SP included, so the stack is saved where CS can
 * find it.
 *   uint32_t Int21_4B_Exec(uint8_t function, const char* path, void* parameterBlock)
 * returns the carry flag in bit 16 and AX in bits 0-15. */
        .code16
        .text
        .globl  Int21_4B_Exec
Int21_4B_Exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        push    %es
        mov     %ss, %cs:SavedSs
        mov     %esp, %cs:SavedEsp
        mov     %cx, %bx                /* ES:BX parameter block, ES = DS */
        mov     $0x4B, %ah              /* AL: the function; DS:DX the program path */
        int     $0x21
        cli
        mov     %cs:SavedSs, %ss
        mov     %cs:SavedEsp, %esp
        sti
        pop     %es
        pop     %ds
        setc    %dl
        movzwl  %ax, %eax
        movzbl  %dl, %edx
        shll    $16, %edx
        orl     %edx, %eax
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .data
        .balign 4
SavedEsp:       .long 0
SavedSs:        .word 0

        .section .note.GNU-stack, "", @progbits
