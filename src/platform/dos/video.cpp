// The video BIOS, int 10h. Some BIOSes use more registers than a function
// returns; BP, ES and DS are saved around the call and SI and DI are given up.

#include "platform/machine.h"

void CallVideoBios(VideoRegs* regs) {
    uint16_t ax = regs->ax, bx = regs->bx, cx = regs->cx, dx = regs->dx;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "int $0x10\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "si", "di", "memory", "cc");
    regs->ax = ax;
    regs->bx = bx;
    regs->cx = cx;
    regs->dx = dx;
}
