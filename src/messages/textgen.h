// The offset generator of the scrambled text store. The decoder in the program
// and the encoder run by the build both use these definitions, so the two can
// never disagree about a stored byte.
#pragma once

#include <stdint.h>

inline constexpr uint32_t kTextSeed = 0x2F6B91C4u;
inline constexpr uint32_t kTextMultiplier = 1664525u;
inline constexpr uint32_t kTextIncrement = 1013904223u;
// Exclusive upper limit of every offset. With 113, every 7-bit character can be
// stored (126 + 112 < 256).
inline constexpr uint16_t kOffsetBound = 113;
static_assert(kOffsetBound >= 1 && kOffsetBound <= 256, "an offset must fit in a byte");

struct TextGen {
    uint32_t state;
};

inline void StartTextGen(TextGen* gen) {
    gen->state = kTextSeed;
}

// The high 32 bits of state x bound: an unsigned 32 x 32 -> 64 multiply, which
// i386 does in one instruction, so no run-time helper is needed.
inline uint16_t DrawTextOffset(TextGen* gen) {
    gen->state = gen->state * kTextMultiplier + kTextIncrement;
    return static_cast<uint16_t>((static_cast<uint64_t>(gen->state) * kOffsetBound) >> 32);
}
