// STACK.EXE [arguments]: ROTLINE.EXE that measures its own stack. Start-up
// fills the free stack with a pattern; at the end, after the program's own
// end note, STACK.TXT gets "<deepest bytes used> <bytes of stack>". What DOS,
// the BIOS and the interrupts of the machine push on the way counts too.

#include "driver/run.h"
#include "platform/dos/exitnote.h"
#include "platform/dos/runtime.h"
#include "runtime/textstream.h"
#include "toolkit.h"

extern "C" uint8_t __bss_end[], __stack_top[];

namespace {

constexpr uint8_t kUntouched = 0xA5;

void (*RotlineEndNote)(uint8_t code);

void NoteDeepestStack(uint8_t code) {
    if (RotlineEndNote != nullptr)
        RotlineEndNote(code);
    const volatile uint8_t* low = __bss_end;
    while (low < __stack_top && *low == kUntouched)
        low++;
    char text[12];
    uint8_t length = FormatDecimal(static_cast<uint16_t>(__stack_top - low), text);
    text[length++] = ' ';
    FormatDecimal(static_cast<uint16_t>(__stack_top - __bss_end), text + length);
    WriteTextFile("STACK.TXT", text);
}

} // namespace

void ProgramMain() {
    // Filled by the string instruction alone, which needs no stack of its own;
    // the 16 bytes below the stack pointer are left for what is live there.
    uint32_t sp;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    uint8_t* at = __bss_end;
    uint32_t count = sp - 16 - reinterpret_cast<uint32_t>(at);
    asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"(kUntouched) : "memory");
    BindStdOutputToDos();
    UseRotlineEndNote();
    RotlineEndNote = DosEndNote;
    DosEndNote = NoteDeepestStack;
    RotlineMain();
}
