// The text scanning of the seam with the 386's string and 32-bit instructions.
// ES equals DS and the direction flag is clear, as everywhere in the program.

#include "runtime/textscan.h"
#include "platform/machine.h"

namespace {

// What a pass over lines stops at besides a Ctrl-Z and the bytes' end.
enum PassStop : uint8_t { kStopAtEnd, kStopAtCounted, kStopAtLineEnd };

// Passes over the lines in [p, end) from a line start (or from within a line
// where !atLineStart), adding to *counted the line starts whose byte is none of
// the four at notFirst: every byte right after a CR or an LF. Stops at a
// Ctrl-Z, at end, or where `stop` says: at the first such line start, or at
// the first CR or LF; returns where it stopped.
//
// Text is looked at four bytes at a time: in x - 20202020h, the lowest byte
// whose top bit is set is x's first byte below 20h (a control character) or
// from A0h up (passed over as text below); no byte is marked where x has
// neither. The bytes that end a line are all control characters and a list
// has few others, so most of it is passed over at four instructions a dword.
const uint8_t* PassLines(const uint8_t* p, const uint8_t* end, bool atLineStart, PassStop stop,
                         const uint8_t* notFirst, uint16_t* counted) {
    uint16_t n = *counted; // on the stack, where the code below reaches it through ESP
    asm("cmpb $0, %[start]\n\t"
        "jne 5f\n"
        // Text: four bytes at a time, then the last ones one by one.
        "1:\n\t"
        "movl %[end], %%ecx\n\t"
        "subl %%esi, %%ecx\n\t"
        "shrl $2, %%ecx\n\t"
        "jz 3f\n"
        "2:\n\t"
        "lodsl\n\t"
        "subl $0x20202020, %%eax\n\t"
        "testl $0x80808080, %%eax\n\t"
        "loopz 2b\n\t"
        "jz 3f\n\t"
        // The lowest byte marked is the first control character, or a byte
        // from A0h up, which the test below passes over as text.
        "andl $0x80808080, %%eax\n\t"
        "bsfl %%eax, %%eax\n\t"
        "shrl $3, %%eax\n\t"
        "leal -4(%%esi,%%eax), %%esi\n\t"
        "jmp 4f\n"
        "3:\n\t"
        "cmpl %[end], %%esi\n\t"
        "jae 9f\n\t"
        "cmpb $0x20, (%%esi)\n\t"
        "jb 4f\n\t"
        "incl %%esi\n\t"
        "jmp 3b\n"
        // A control character: a CR or an LF ends the line, a Ctrl-Z the data.
        "4:\n\t"
        "lodsb\n\t"
        "cmpb $0x20, %%al\n\t"
        "jae 1b\n\t"
        "cmpb $0x1A, %%al\n\t"
        "je 8f\n\t"
        "cmpb $0x0D, %%al\n\t"
        "je 7f\n\t"
        "cmpb $0x0A, %%al\n\t"
        "jne 1b\n"
        "7:\n\t"
        "cmpb $2, %[stop]\n\t"
        "je 8f\n"
        // A line start.
        "5:\n\t"
        "cmpl %[end], %%esi\n\t"
        "jae 9f\n\t"
        "movb (%%esi), %%al\n\t"
        "cmpb (%%ebx), %%al\n\t"
        "je 6f\n\t"
        "cmpb 1(%%ebx), %%al\n\t"
        "je 6f\n\t"
        "cmpb 2(%%ebx), %%al\n\t"
        "je 6f\n\t"
        "cmpb 3(%%ebx), %%al\n\t"
        "je 6f\n\t"
        "cmpb $1, %[stop]\n\t"
        "je 9f\n\t"
        "incw %[counted]\n"
        "6:\n\t"
        "cmpb $0x20, %%al\n\t"
        "jae 1b\n\t"
        "jmp 4b\n"
        "8:\n\t"
        "decl %%esi\n"
        "9:"
        : "+S"(p), [counted] "+m"(n)
        : [end] "D"(end), [start] "m"(atLineStart), [stop] "m"(stop), "b"(notFirst)
        : "eax", "ecx", "cc", "memory");
    *counted = n;
    return p;
}

} // namespace

__attribute__((noinline)) uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    uint16_t none = 0;
    return static_cast<uint16_t>(
        PassLines(bytes, bytes + count, false, kStopAtLineEnd, nullptr, &none) - bytes);
}

bool CountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                     const uint8_t* notFirst, uint16_t* starts) {
    *starts = 0;
    uint16_t n = 0;
    const uint8_t* end = bytes + count;
    if (PassLines(bytes, end, atLineStart, kStopAtEnd, notFirst, &n) != end)
        return false;
    *starts = n;
    return true;
}

uint16_t FindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                              const uint8_t* notFirst) {
    uint16_t n = 0;
    return static_cast<uint16_t>(
        PassLines(bytes, bytes + count, atLineStart, kStopAtCounted, notFirst, &n) - bytes);
}
