#include "platform/posix/environment.h"

#include <string.h>

#include "platform/pc/host.h"

static char** ProgramEnvironment;

void UseProgramEnvironment(char** envp) {
    ProgramEnvironment = envp;
}

void HostVisitEnvironment(void (*take)(void* context, const char* entry, uint32_t length),
                          void* context) {
    for (char** e = ProgramEnvironment; e != nullptr && *e != nullptr; e++)
        take(context, *e, static_cast<uint32_t>(strlen(*e)));
}

bool HostValueUnspellable(const char*, uint32_t*) {
    return false;
}

// In order, as getenv searches it.
uint32_t HostFindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value,
                                  uint8_t room) {
    for (char** e = ProgramEnvironment; e != nullptr && *e != nullptr; e++) {
        const char* entry = *e;
        uint8_t matched = 0;
        while (matched < keyLength && entry[matched] != 0 &&
               static_cast<uint8_t>(entry[matched]) == key[matched])
            matched++;
        if (matched != keyLength)
            continue;
        const char* rest = entry + keyLength;
        size_t length = strlen(rest);
        memcpy(value, rest, length < room ? length : room);
        return static_cast<uint32_t>(length);
    }
    return 0;
}
