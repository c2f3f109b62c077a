#include "platform/posix/environment.h"

#include <string.h>

#include "platform/machine.h"

static char** ProgramEnvironment;

void UseProgramEnvironment(char** envp) {
    ProgramEnvironment = envp;
}

// The whole environment, in order, as getenv searches it: the emulated block
// holds only what fits in 32 KB, and a variable behind a large environment
// would not be found there.
uint8_t FindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value, uint8_t room) {
    for (char** e = ProgramEnvironment; e != nullptr && *e != nullptr; e++) {
        const char* entry = *e;
        uint8_t matched = 0;
        while (matched < keyLength && entry[matched] != 0 &&
               static_cast<uint8_t>(entry[matched]) == key[matched])
            matched++;
        if (matched != keyLength)
            continue;
        const char* rest = entry + keyLength;
        size_t length = strnlen(rest, room);
        memcpy(value, rest, length);
        return static_cast<uint8_t>(length);
    }
    return 0;
}
