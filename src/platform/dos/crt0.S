/* Start-up of a tiny-model DOS program. DOS enters at PSP:0100h with
 * CS = SS = DS = ES = the PSP segment (the header's FFF0h puts every segment
 * there) and SP at the top of the stack the header asked for. */

        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        /* The C code runs as 32-bit code: its calls and returns use ESP whole. */
        movzwl  %sp, %esp
        cld

        /* Four bytes a store: the zeroed data start and end on 16 bytes. */
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        shr     $2, %cx
        xor     %eax, %eax
        rep stosl

        mov     %ds, DosPspSegment
        movw    $0xFFFF, DosCriticalError

        mov     $0x3523, %ax                    /* get the break vector */
        int     $0x21
        mov     %bx, SavedBreakVector
        mov     %es, SavedBreakVector+2
        mov     $0x3524, %ax                    /* get the critical-error vector */
        int     $0x21
        mov     %bx, SavedCriticalVector
        mov     %es, SavedCriticalVector+2
        push    %ds
        pop     %es
        mov     $0x2523, %ax
        mov     $BreakHandler, %dx
        int     $0x21
        mov     $0x2524, %ax
        mov     $CriticalErrorHandler, %dx
        int     $0x21

        calll   ProgramMain                     /* never returns */
        mov     $0x4C01, %ax
        int     $0x21

/* Ctrl-C reported by DOS: end at once with exit code 255, no message, the
 * cursor brought back into sight for the prompt. DOS calls this on the
 * program's own stack; the C code needs ES = DS and the direction clear. */
BreakHandler:
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        movzwl  %sp, %esp
        cld
        calll   BringCursorIntoSight
        calll   RestoreDosVectors
        mov     $0x4CFF, %ax
        int     $0x21

/* A critical error: never ask the user. Note the error number for the call
 * that raised it and make DOS fail that call (AL = 3). Everything else is
 * preserved; IRET restores the flags. */
CriticalErrorHandler:
        push    %di
        and     $0x00FF, %di
        mov     %di, %cs:DosCriticalError
        pop     %di
        mov     $3, %al
        iret

/* Puts back the two vectors taken over above. Called from C with DS ours. */
        .globl  RestoreDosVectors
RestoreDosVectors:
        push    %ds
        mov     $0x2523, %ax
        lds     SavedBreakVector, %dx
        int     $0x21
        pop     %ds
        push    %ds
        mov     $0x2524, %ax
        lds     SavedCriticalVector, %dx
        int     $0x21
        pop     %ds
        retl

        .section .bss
        .balign 2
        .globl  DosPspSegment, DosCriticalError
DosPspSegment:          .skip 2
DosCriticalError:       .skip 2
SavedBreakVector:       .skip 4
SavedCriticalVector:    .skip 4

        .section .note.GNU-stack, "", @progbits
