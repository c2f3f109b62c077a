// The text scanning of the seam with SSE2, which every x86-64 processor has:
// 16 bytes compared at once, and whole lines passed over 64 bytes at a time
// through bit masks of where lines start, with no branch per line.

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

// The masks of one 64-byte window: CR, LF, Ctrl-Z, and the first bytes that
// make a line skipped (CR, ";", blank).
struct Window {
    uint64_t cr, lf, ctrlZ, skipped;
};

Window MasksOf(const uint8_t* p) {
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kScanCR));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kScanLF));
    const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kScanCtrlZ));
    const __m128i semicolon = _mm_set1_epi8(static_cast<char>(kSemicolon));
    const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
    Window w = {0, 0, 0, 0};
    for (unsigned i = 0; i < 4; i++) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        unsigned shift = 16 * i;
        w.cr |= static_cast<uint64_t>(MatchMask(v, cr)) << shift;
        w.lf |= static_cast<uint64_t>(MatchMask(v, lf)) << shift;
        w.ctrlZ |= static_cast<uint64_t>(MatchMask(v, ctrlZ)) << shift;
        w.skipped |= static_cast<uint64_t>(MatchMask(v, semicolon, blank)) << shift;
    }
    w.skipped |= w.cr;
    return w;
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

// Line starts are found for 64 bytes at once: a line starts after a CR that no
// LF follows, and after an LF that follows a CR. Bits carried from the window
// before say whether its last bytes were such a CR or CR LF. Only lines before
// the first Ctrl-Z and with a byte after their CR are passed, so the window
// that holds the Ctrl-Z, or the end of the bytes, is the last one looked at.
uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint16_t* passed) {
    *passed = 0;
    uint16_t counted = 0; // usable line starts before the limit so far
    int32_t lastCr = -1;  // the last CR, before the limit, that has a byte after it
    uint64_t crCarry = 0, lfCarry = 0;
    for (uint32_t base = 0; base < count; base += 64) {
        Window w;
        uint32_t left = count - base;
        if (left >= 64) {
            w = MasksOf(bytes + base);
        } else {
            uint8_t tail[64] = {};
            memcpy(tail, bytes + base, left);
            w = MasksOf(tail);
        }
        uint64_t afterCr = w.cr << 1 | crCarry >> 63;
        uint64_t afterLf = w.lf << 1 | lfCarry >> 63;
        uint64_t twoAfterCr = w.cr << 2 | crCarry >> 62;
        uint64_t starts = (afterCr & ~w.lf) | (twoAfterCr & afterLf);
        if (base == 0)
            starts |= 1;
        // Nothing from the first Ctrl-Z on, nor beyond the bytes, is looked at.
        unsigned limit = left < 64 ? left : 64;
        if (w.ctrlZ != 0 && static_cast<unsigned>(__builtin_ctzll(w.ctrlZ)) < limit)
            limit = static_cast<unsigned>(__builtin_ctzll(w.ctrlZ));
        uint64_t usableStarts = starts & ~w.skipped & Below(limit);
        unsigned n = CountBits(usableStarts);
        if (counted + n > usable) {
            // The start of the first usable line beyond those allowed ends the pass.
            for (unsigned skip = usable - counted; skip > 0; skip--)
                usableStarts &= usableStarts - 1;
            *passed = usable;
            return static_cast<uint16_t>(base + __builtin_ctzll(usableStarts));
        }
        counted = static_cast<uint16_t>(counted + n);
        // A CR in the very last byte may yet be followed by an LF: it does not end a whole line.
        unsigned crLimit = base + limit == count ? limit - 1 : limit;
        if (uint64_t crs = w.cr & Below(crLimit))
            lastCr = static_cast<int32_t>(base + 63 - __builtin_clzll(crs));
        if (limit < 64)
            break;
        crCarry = w.cr;
        lfCarry = w.lf;
    }
    if (lastCr < 0)
        return 0;
    uint16_t end = static_cast<uint16_t>(lastCr + 1);
    if (bytes[end] == kScanLF)
        end++;
    // The line that starts there is not passed, and it was counted when it is usable.
    bool countedLast = end < count && IsUsableLineStart(bytes[end]) && bytes[end] != kScanCtrlZ;
    *passed = static_cast<uint16_t>(counted - (countedLast ? 1 : 0));
    return end;
}

#else

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    return PortableFindLineEnd(bytes, count);
}

uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint16_t* passed) {
    return PortablePassOverLines(bytes, count, usable, passed);
}

#endif
