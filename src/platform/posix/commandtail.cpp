#include "platform/posix/commandtail.h"

#include "platform/pc/host.h"

static int ArgumentCount;
static char** Arguments;

void UseProgramArguments(int argc, char** argv) {
    ArgumentCount = argc;
    Arguments = argv;
}

// The arguments joined by single blanks; counted to their end, so that a tail
// too long for the PSP is known as such and never taken cut.
uint16_t HostCommandTail(char* tail, uint16_t capacity) {
    uint32_t length = 0;
    auto put = [&](char c) {
        if (length < capacity)
            tail[length] = c;
        length++;
    };
    for (int i = 1; i < ArgumentCount && length <= capacity; i++) {
        if (i > 1)
            put(' ');
        for (const char* p = Arguments[i]; *p != 0 && length <= capacity; p++)
            put(*p);
    }
    return static_cast<uint16_t>(length);
}
