/*
 * Lays out in the PC's memory the two blocks a DOS program finds at its start: the program segment
 * prefix with its command tail, and the environment block. BuildProgramBlocks writes just the
 * bytes those blocks need, so ClearProgramBlocks has to run first wherever an earlier program may
 * have left longer contents. Blocks of bytes go through a direct pointer where RealSpan gives one,
 * and byte by byte where it gives null.
 */
#include "platform/posix/programblocks.h"

#include <string.h>

#include "platform/machine.h"
#include "platform/posix/environment.h"
#include "platform/posix/memory.h"

static void ClearBytes(uint16_t segment, uint32_t count) {
    if (uint8_t* bytes = RealSpan(segment, 0, count)) {
        memset(bytes, 0, count);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        PokeByte(segment, static_cast<uint16_t>(i), 0);
}

static void PokeBytes(uint16_t segment, uint16_t offset, const char* bytes, size_t count) {
    if (uint8_t* to = RealSpan(segment, offset, static_cast<uint32_t>(count))) {
        memcpy(to, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; i++)
        PokeByte(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
}

static void BuildEnvironment(char** envp, const char* exePath) {
    size_t pathLength = strlen(exePath);
    // The closing empty string, the count and the path's zero byte.
    size_t reserved = 1 + 2 + pathLength + 1;
    // The extra byte is the second zero of an empty list, which reserved does not count. A path
    // too long for the block is dropped whole, leaving 1 + 2 + 0 + 1 = 4 bytes reserved.
    if (reserved + 1 > kEnvironmentBlockMax) {
        exePath = "";
        pathLength = 0;
        reserved = 4;
    }
    size_t room = kEnvironmentBlockMax - reserved;
    size_t at = 0;
    for (char** e = envp; e != nullptr && *e != nullptr; e++) {
        size_t length = strlen(*e);
        // An empty entry would close the list early; one that does not fit is left out whole.
        if (length == 0 || at + length + 1 > room)
            continue;
        PokeBytes(kEnvironmentSegment, static_cast<uint16_t>(at), *e, length + 1);
        at += length + 1;
    }
    // An empty list still ends in two zero bytes, where the path lookup looks for them.
    if (at == 0)
        PokeByte(kEnvironmentSegment, static_cast<uint16_t>(at++), 0);
    PokeByte(kEnvironmentSegment, static_cast<uint16_t>(at++), 0);
    // DOS puts a count of the strings that follow between the list and the program's path.
    PokeWord(kEnvironmentSegment, static_cast<uint16_t>(at), 1);
    at += 2;
    PokeBytes(kEnvironmentSegment, static_cast<uint16_t>(at), exePath, pathLength + 1);
}

// Joins the arguments with single spaces and cuts them at kCommandTailMax. The arguments "a" and
// "bc" give "a bc" from 0x81, the length 4 at 0x80 and the carriage return, which the length
// leaves out, at 0x85.
static void BuildCommandTail(int argc, char** argv) {
    uint8_t length = 0;
    for (int i = 1; i < argc; i++) {
        const char* p = argv[i];
        if (i > 1 && length < kCommandTailMax)
            PokeByte(kProgramPspSegment, static_cast<uint16_t>(0x81 + length++), ' ');
        for (; *p != 0 && length < kCommandTailMax; p++)
            PokeByte(kProgramPspSegment, static_cast<uint16_t>(0x81 + length++),
                     static_cast<uint8_t>(*p));
    }
    PokeByte(kProgramPspSegment, 0x80, length);
    PokeByte(kProgramPspSegment, static_cast<uint16_t>(0x81 + length), 0x0D);
}

void ClearProgramBlocks() {
    ClearBytes(kProgramPspSegment, 0x100);
    ClearBytes(kEnvironmentSegment, kEnvironmentBlockMax);
}

void BuildProgramBlocks(int argc, char** argv, char** envp, const char* exePath) {
    PokeWord(kProgramPspSegment, 0x00, 0x20CD); // int 20h
    PokeWord(kProgramPspSegment, 0x02, 0xA000); // first segment beyond the program
    PokeWord(kProgramPspSegment, kPspEnvironmentSegment, kEnvironmentSegment);
    BuildEnvironment(envp, exePath);
    // The host's whole list is handed over, including entries that did not fit the block.
    UseProgramEnvironment(envp);
    BuildCommandTail(argc, argv);
}

uint16_t PspSegment() {
    return kProgramPspSegment;
}
