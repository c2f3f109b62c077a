/* int 21h AX=4B00h, load and execute. DOS 2 loses every register across the
 * call, SS:SP included, so the stack is saved where CS can find it.
 *   uint32_t Int21_4B00_Exec(const char* path, void* parameterBlock)
 * returns the carry flag in bit 16 and AX in bits 0-15. */
        .code16
        .text
        .globl  Int21_4B00_Exec
Int21_4B00_Exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        push    %es
        mov     %ss, %cs:SavedSs
        mov     %esp, %cs:SavedEsp
        mov     %dx, %bx                /* ES:BX parameter block, ES = DS */
        mov     %ax, %dx                /* DS:DX program path */
        mov     $0x4B00, %ax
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
