#include "platform/posix/commandtail.h"

#include "platform/pc/host.h"

static int ArgumentCount;
static char** Arguments;

void UseProgramArguments(int argc, char** argv) {
    ArgumentCount = argc;
    Arguments = argv;
}

// The arguments joined by single blanks.
uint16_t HostCommandTail(char* tail, uint16_t capacity) {
    uint16_t length = 0;
    for (int i = 1; i < ArgumentCount; i++) {
        if (i > 1 && length < capacity)
            tail[length++] = ' ';
        for (const char* p = Arguments[i]; *p != 0 && length < capacity; p++)
            tail[length++] = *p;
    }
    return length;
}
