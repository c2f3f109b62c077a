#include "platform/pc/programblocks.h"

#include <stddef.h>

#include "platform/machine.h"
#include "platform/pc/host.h"
#include "platform/pc/memory.h"

static void ClearBytes(uint16_t segment, uint32_t count) {
    if (uint8_t* bytes = RealSpan(segment, 0, count)) {
        __builtin_memset(bytes, 0, count);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        PokeByte(segment, static_cast<uint16_t>(i), 0);
}

static void PokeBytes(uint16_t segment, uint16_t offset, const char* bytes, size_t count) {
    if (uint8_t* to = RealSpan(segment, offset, static_cast<uint32_t>(count))) {
        __builtin_memcpy(to, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; i++)
        PokeByte(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
}

namespace {

// Where the strings go: the next free offset, and the first one they may not reach.
struct Filling {
    size_t at;
    size_t room;
};

void TakeString(void* context, const char* entry, uint32_t length) {
    Filling* filling = static_cast<Filling*>(context);
    // An empty string would close the list early; one that does not fit is left out whole.
    if (length == 0 || filling->at + length + 1 > filling->room)
        return;
    PokeBytes(kEnvironmentSegment, static_cast<uint16_t>(filling->at), entry, length);
    PokeByte(kEnvironmentSegment, static_cast<uint16_t>(filling->at + length), 0);
    filling->at += length + 1;
}

} // namespace

static void BuildEnvironment(const char* exePath) {
    size_t pathLength = 0;
    while (exePath[pathLength] != 0)
        pathLength++;
    // The closing empty string, the count and the path's zero byte.
    size_t reserved = 1 + 2 + pathLength + 1;
    if (reserved + 1 > kEnvironmentBlockMax) {
        exePath = "";
        pathLength = 0;
        reserved = 4;
    }
    Filling filling = {0, kEnvironmentBlockMax - reserved};
    HostVisitEnvironment(TakeString, &filling);
    size_t at = filling.at;
    // An empty list still ends in two zero bytes, where the path lookup looks for them.
    if (at == 0)
        PokeByte(kEnvironmentSegment, static_cast<uint16_t>(at++), 0);
    PokeByte(kEnvironmentSegment, static_cast<uint16_t>(at++), 0);
    PokeWord(kEnvironmentSegment, static_cast<uint16_t>(at), 1);
    at += 2;
    PokeBytes(kEnvironmentSegment, static_cast<uint16_t>(at), exePath, pathLength + 1);
}

// A tail longer than DOS keeps is marked as some DOS versions mark one: the
// length byte 127, which no tail that fits has. The program refuses it rather
// than take the first 126 characters for what was typed.
static void BuildCommandTail() {
    char tail[kCommandTailMax];
    uint16_t length = HostCommandTail(tail, kCommandTailMax);
    uint8_t kept = length > kCommandTailMax ? kCommandTailMax : static_cast<uint8_t>(length);
    PokeBytes(kProgramPspSegment, 0x81, tail, kept);
    PokeByte(kProgramPspSegment, 0x80, length > kCommandTailMax ? kCommandTailTooLong : kept);
    PokeByte(kProgramPspSegment, static_cast<uint16_t>(0x81 + kept), 0x0D);
}

void ClearProgramBlocks() {
    ClearBytes(kProgramPspSegment, 0x100);
    ClearBytes(kEnvironmentSegment, kEnvironmentBlockMax);
}

void BuildProgramBlocks(const char* exePath) {
    PokeWord(kProgramPspSegment, 0x00, 0x20CD); // int 20h
    PokeWord(kProgramPspSegment, 0x02, 0xA000); // first segment beyond the program
    PokeWord(kProgramPspSegment, kPspEnvironmentSegment, kEnvironmentSegment);
    BuildEnvironment(exePath);
    BuildCommandTail();
}

uint16_t PspSegment() {
    return kProgramPspSegment;
}
