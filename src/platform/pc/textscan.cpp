// The text scanning of the seam with SSE2, which every x86-64 processor has:
// 16 bytes compared at once, and lines passed over 64 bytes at a time through
// bit masks of where lines start, with no branch per line.

#include <string.h>

#include "platform/machine.h"
#include "platform/textscan.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

constexpr uint8_t kSemicolon = ';';
constexpr uint8_t kBlank = ' ';

// Bit i set where byte i of the 16 at p equals one of the bytes in `a` or `b`.
inline uint32_t MatchMask(__m128i v, __m128i a, __m128i b) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
}

inline uint32_t MatchMask(__m128i v, __m128i a) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, a)));
}

// The bits below `bits`, for 0..64.
inline uint64_t Below(unsigned bits) {
    return bits >= 64 ? ~0ull : (1ull << bits) - 1;
}

// The machine has no popcount instruction before SSE4.2; this is a few operations.
inline unsigned CountBits(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// The masks of 64 bytes: CR, LF, Ctrl-Z, and the first bytes that make a
// line skipped (CR, ";", blank).
struct Window {
    uint64_t cr, lf, ctrlZ, skipped;
};

// The four masks of 64 bytes whose 16-byte chunks are a, b, c, d.
[[gnu::always_inline]] inline Window MasksOf(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kScanCR));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kScanLF));
    const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kScanCtrlZ));
    const __m128i semicolon = _mm_set1_epi8(static_cast<char>(kSemicolon));
    const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
    auto mask = [](__m128i a, __m128i b, __m128i c, __m128i d, __m128i x) {
        return static_cast<uint64_t>(MatchMask(a, x)) |
               static_cast<uint64_t>(MatchMask(b, x)) << 16 |
               static_cast<uint64_t>(MatchMask(c, x)) << 32 |
               static_cast<uint64_t>(MatchMask(d, x)) << 48;
    };
    auto mask2 = [](__m128i a, __m128i b, __m128i c, __m128i d, __m128i x, __m128i y) {
        return static_cast<uint64_t>(MatchMask(a, x, y)) |
               static_cast<uint64_t>(MatchMask(b, x, y)) << 16 |
               static_cast<uint64_t>(MatchMask(c, x, y)) << 32 |
               static_cast<uint64_t>(MatchMask(d, x, y)) << 48;
    };
    Window w;
    w.cr = mask(a, b, c, d, cr);
    w.lf = mask(a, b, c, d, lf);
    // A Ctrl-Z is rare: its mask is made only where one of the 64 bytes is one.
    __m128i z = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, ctrlZ), _mm_cmpeq_epi8(b, ctrlZ)),
                             _mm_or_si128(_mm_cmpeq_epi8(c, ctrlZ), _mm_cmpeq_epi8(d, ctrlZ)));
    w.ctrlZ = _mm_movemask_epi8(z) == 0 ? 0 : mask(a, b, c, d, ctrlZ);
    w.skipped = mask2(a, b, c, d, semicolon, blank) | w.cr;
    return w;
}

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The masks of the 64 bytes from base, none for bytes at or beyond count.
// Bytes before base may be read where count allows, never bytes beyond it.
[[gnu::always_inline]] inline Window WindowAt(const uint8_t* bytes, uint16_t count, uint32_t base) {
    if (base + 64 <= count) {
        const uint8_t* p = bytes + base;
        return MasksOf(Load(p), Load(p + 16), Load(p + 32), Load(p + 48));
    }
    if (count >= 64) {
        // The last 64 bytes, shifted down to where base is.
        const uint8_t* p = bytes + count - 64;
        Window w = MasksOf(Load(p), Load(p + 16), Load(p + 32), Load(p + 48));
        unsigned shift = base - (count - 64u);
        return {w.cr >> shift, w.lf >> shift, w.ctrlZ >> shift, w.skipped >> shift};
    }
    uint8_t copy[64] = {};
    memcpy(copy, bytes + base, count - base);
    return MasksOf(Load(copy), Load(copy + 16), Load(copy + 32), Load(copy + 48));
}

// Where a pass stands at the end of the bytes, having been at a line start
// at `from`.
uint8_t StateAtEnd(const uint8_t* bytes, uint16_t count, uint16_t from) {
    uint8_t last = bytes[count - 1];
    if (last == kScanCR)
        return kPassAfterCR;
    if (last == kScanLF && count - 2 >= from && bytes[count - 2] == kScanCR)
        return kPassAtLineStart;
    return kPassInLine;
}

} // namespace

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kScanCR));
    const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kScanCtrlZ));
    uint16_t at = 0;
    for (; count - at >= 16; at = static_cast<uint16_t>(at + 16)) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        if (uint32_t m = MatchMask(v, cr, ctrlZ))
            return static_cast<uint16_t>(at + __builtin_ctz(m));
    }
    if (at == count)
        return count;
    if (count >= 16) {
        // The last 16 bytes, of which those already looked at are left out.
        uint16_t from = static_cast<uint16_t>(count - 16);
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        uint32_t m = MatchMask(v, cr, ctrlZ) >> (at - from);
        return m ? static_cast<uint16_t>(at + __builtin_ctz(m)) : count;
    }
    return static_cast<uint16_t>(
        at + PortableFindLineEnd(bytes + at, static_cast<uint16_t>(count - at)));
}

// After the rest of the line it is in, the pass finds line starts for 64
// bytes at once: a line starts after a CR that no LF follows, and after an LF
// that follows a CR. Bits carried from the window before say whether its last
// bytes were such a CR or CR LF.
uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint8_t* state,
                       uint16_t* passed) {
    *passed = 0;
    uint16_t at = 0;
    if (count == 0)
        return 0;
    if (*state == kPassInLine) {
        at = FindLineEnd(bytes, count);
        if (at == count)
            return count;
        if (bytes[at] == kScanCtrlZ) {
            *state = kPassAtLineStart;
            return at;
        }
        at++;
        *state = kPassAfterCR;
        if (at == count)
            return count;
    }
    if (*state == kPassAfterCR && bytes[at] == kScanLF)
        at++;
    *state = kPassAtLineStart;
    if (at == count)
        return count;

    uint16_t counted = 0;
    uint64_t crCarry = 0, lfCarry = 0;
    for (uint32_t base = at & ~63u; base < count; base += 64) {
        Window w = WindowAt(bytes, count, base);
        uint64_t afterCr = w.cr << 1 | crCarry >> 63;
        uint64_t afterLf = w.lf << 1 | lfCarry >> 63;
        uint64_t twoAfterCr = w.cr << 2 | crCarry >> 62;
        uint64_t starts = (afterCr & ~w.lf) | (twoAfterCr & afterLf);
        uint64_t inRange = Below(count - base);
        if (base <= at) {
            starts |= 1ull << (at - base);
            inRange &= ~Below(at - base);
        }
        // Nothing from the first Ctrl-Z on is passed.
        uint64_t ctrlZ = w.ctrlZ & inRange;
        if (ctrlZ != 0)
            inRange &= Below(static_cast<unsigned>(__builtin_ctzll(ctrlZ)));
        uint64_t usableStarts = starts & ~w.skipped & inRange;
        unsigned n = CountBits(usableStarts);
        if (counted + n > usable) {
            // The start of the first usable line beyond those allowed ends the pass.
            for (unsigned skip = usable - counted; skip > 0; skip--)
                usableStarts &= usableStarts - 1;
            *passed = usable;
            return static_cast<uint16_t>(base + __builtin_ctzll(usableStarts));
        }
        counted = static_cast<uint16_t>(counted + n);
        if (ctrlZ != 0) {
            *passed = counted;
            return static_cast<uint16_t>(base + __builtin_ctzll(ctrlZ));
        }
        crCarry = w.cr;
        lfCarry = w.lf;
    }
    *passed = counted;
    *state = StateAtEnd(bytes, count, at);
    return count;
}

#else

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    return PortableFindLineEnd(bytes, count);
}

uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint8_t* state,
                       uint16_t* passed) {
    return PortablePassOverLines(bytes, count, usable, state, passed);
}

#endif
