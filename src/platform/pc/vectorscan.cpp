// The text scanning of the seam with SSE2, which every x86-64 processor has:
// 16 bytes compared at once, and line starts counted 16 bytes at a time, with
// no branch per line. Where the processor has AVX2
// (asked once a run has counted enough for it to pay), they are counted 32
// bytes at a time.

#include <string.h>

#include "platform/machine.h"
#include "platform/pc/vectorscan.h"
#include "runtime/textscan.h"

#if defined(__SSE2__)

#include <cpuid.h>
#include <immintrin.h>

namespace {

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Bytes(uint8_t value) {
    return _mm_set1_epi8(static_cast<char>(value));
}

// Lanes of v that hold a CR or an LF, 0xFF each.
inline __m128i LineEnds(__m128i v) {
    return _mm_or_si128(_mm_cmpeq_epi8(v, Bytes(kScanCR)), _mm_cmpeq_epi8(v, Bytes(kScanLF)));
}

// Bit i set where byte i of the 16 in v ends a line or the data.
inline uint32_t LineEndMask(__m128i v) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(LineEnds(v), _mm_cmpeq_epi8(v, Bytes(kScanCtrlZ)))));
}

// The four bytes no counted line start holds, each in every lane.
struct NotFirst {
    __m128i a, b, c, d;
};

inline NotFirst NotFirstLanes(const uint8_t* notFirst) {
    return {Bytes(notFirst[0]), Bytes(notFirst[1]), Bytes(notFirst[2]), Bytes(notFirst[3])};
}

// Lanes of the 16 bytes at p where a counted line starts, 0xFF each: after a
// CR or an LF, a byte not in `not`. The byte before p is looked at too. Lanes
// holding a Ctrl-Z are or-ed into *ctrlZ.
inline __m128i CountedStartsAt(const uint8_t* p, const NotFirst& excluded, __m128i* ctrlZ) {
    __m128i v = Load(p), before = Load(p - 1);
    __m128i left =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, excluded.a), _mm_cmpeq_epi8(v, excluded.b)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, excluded.c), _mm_cmpeq_epi8(v, excluded.d)));
    *ctrlZ = _mm_or_si128(*ctrlZ, _mm_cmpeq_epi8(v, Bytes(kScanCtrlZ)));
    return _mm_andnot_si128(left, LineEnds(before));
}

// The lane counts of a (each below 256) added up.
inline uint32_t SumOfLanes(__m128i a) {
    __m128i sums = _mm_sad_epu8(a, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) +
                                 _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Whether the first of bytes[0..count), whose line start depends on what came
// before it, is a counted line start: added to *n; false at a Ctrl-Z.
inline bool CountFirstStart(const uint8_t* bytes, bool atLineStart, const uint8_t* notFirst,
                            uint32_t* n) {
    if (bytes[0] == kScanCtrlZ)
        return false;
    *n += atLineStart && !IsOneOfFour(bytes[0], notFirst) ? 1 : 0;
    return true;
}

// CountLineStarts 16 bytes at a time.
bool CountStarts16(const uint8_t* bytes, uint16_t count, bool atLineStart, const uint8_t* notFirst,
                   uint32_t* found) {
    uint32_t n = 0;
    if (!CountFirstStart(bytes, atLineStart, notFirst, &n))
        return false;
    const NotFirst excluded = NotFirstLanes(notFirst);
    uint32_t p = 1;
    __m128i ctrlZ = _mm_setzero_si128();
    __m128i lanes = _mm_setzero_si128(); // each lane counts up by one per usable start
    // A lane holds at most 255: the lanes are summed after every 255 steps.
    while (p + 16 <= count) {
        uint32_t stop = p + 255 * 16 < count ? p + 255 * 16 : count;
        for (; p + 16 <= stop; p += 16)
            lanes = _mm_sub_epi8(lanes, CountedStartsAt(bytes + p, excluded, &ctrlZ));
        n += SumOfLanes(lanes);
        lanes = _mm_setzero_si128();
    }
    if (p < count) {
        if (count >= 17) {
            // The last 16 bytes, those counted already left out.
            static const uint8_t kKeep[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                              0,    0,    0,    0,    0,    0,    0,    0,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            uint32_t from = count - 16u;
            __m128i keep = Load(kKeep + 16 - (p - from));
            lanes = _mm_sub_epi8(
                lanes, _mm_and_si128(keep, CountedStartsAt(bytes + from, excluded, &ctrlZ)));
        } else {
            for (; p < count; p++) {
                if (bytes[p] == kScanCtrlZ)
                    return false;
                bool starts = bytes[p - 1] == kScanCR || bytes[p - 1] == kScanLF;
                n += starts && !IsOneOfFour(bytes[p], notFirst) ? 1 : 0;
            }
        }
    }
    if (_mm_movemask_epi8(ctrlZ) != 0)
        return false;
    *found = n + SumOfLanes(lanes);
    return true;
}

#define ROTLINE_AVX2 __attribute__((target("avx2")))

// LineEnds for 32 bytes.
ROTLINE_AVX2 inline __m256i LineEnds32(__m256i v) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kScanCR))),
                           _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kScanLF))));
}

struct NotFirst32 {
    __m256i a, b, c, d;
};

ROTLINE_AVX2 inline __m256i Bytes32(uint8_t value) {
    return _mm256_set1_epi8(static_cast<char>(value));
}

// CountedStartsAt for the 32 bytes at p.
ROTLINE_AVX2 inline __m256i CountedStartsAt32(const uint8_t* p, const NotFirst32& excluded,
                                              __m256i* ctrlZ) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    __m256i left = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, excluded.a), _mm256_cmpeq_epi8(v, excluded.b)),
        _mm256_or_si256(_mm256_cmpeq_epi8(v, excluded.c), _mm256_cmpeq_epi8(v, excluded.d)));
    *ctrlZ = _mm256_or_si256(*ctrlZ, _mm256_cmpeq_epi8(v, Bytes32(kScanCtrlZ)));
    return _mm256_andnot_si256(left, LineEnds32(before));
}

ROTLINE_AVX2 inline uint32_t SumOfLanes32(__m256i a) {
    __m256i sums = _mm256_sad_epu8(a, _mm256_setzero_si256());
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(half) +
                                 _mm_cvtsi128_si32(_mm_srli_si128(half, 8)));
}

// CountLineStarts 32 bytes at a time; bytes too few for that are counted by
// the 16-byte form.
ROTLINE_AVX2 bool CountStarts32(const uint8_t* bytes, uint16_t count, bool atLineStart,
                                const uint8_t* notFirst, uint32_t* found) {
    if (count < 33)
        return CountStarts16(bytes, count, atLineStart, notFirst, found);
    uint32_t n = 0;
    if (!CountFirstStart(bytes, atLineStart, notFirst, &n))
        return false;
    const NotFirst32 excluded = {Bytes32(notFirst[0]), Bytes32(notFirst[1]), Bytes32(notFirst[2]),
                                 Bytes32(notFirst[3])};
    uint32_t p = 1;
    __m256i ctrlZ = _mm256_setzero_si256();
    __m256i lanes = _mm256_setzero_si256();
    while (p + 32 <= count) {
        uint32_t stop = p + 255 * 32 < count ? p + 255 * 32 : count;
        for (; p + 32 <= stop; p += 32)
            lanes = _mm256_sub_epi8(lanes, CountedStartsAt32(bytes + p, excluded, &ctrlZ));
        n += SumOfLanes32(lanes);
        lanes = _mm256_setzero_si256();
    }
    if (p < count) {
        // The last 32 bytes, those counted already left out.
        static const uint8_t kKeep[64] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        uint32_t from = count - 32u;
        __m256i keep =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeep + 32 - (p - from)));
        lanes = _mm256_sub_epi8(
            lanes, _mm256_and_si256(keep, CountedStartsAt32(bytes + from, excluded, &ctrlZ)));
    }
    if (_mm256_movemask_epi8(ctrlZ) != 0)
        return false;
    *found = n + SumOfLanes32(lanes);
    return true;
}

// Whether the processor has AVX2 and the system keeps its registers: CPUID,
// asked directly, for it works alike in every C library the program is built
// with.
bool ProcessorHasAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) // the XMM and YMM state
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// Whether to look 32 bytes at a time: asked of the processor once. On a
// virtual machine each CPUID traps to the hypervisor (about 6 us here, and the
// answer takes two), which is what counting 256 KiB with SSE2 rather than AVX2
// costs: the processor is asked only once a run has looked through that much,
// counting line starts or finding one.
constexpr uint32_t kCountedBeforeAsking = 256 * 1024;
uint32_t countedUnasked = 0;
int useAvx2 = -1;

// Whether to look at these count bytes 32 at a time.
bool Avx2For(uint16_t count) {
    if (useAvx2 < 0) {
        countedUnasked += count;
        if (countedUnasked < kCountedBeforeAsking)
            return false;
        useAvx2 = ProcessorHasAvx2() ? 1 : 0;
    }
    return useAvx2 != 0;
}

bool CountStartsFastest(const uint8_t* bytes, uint16_t count, bool atLineStart,
                        const uint8_t* notFirst, uint32_t* found) {
    return Avx2For(count) ? CountStarts32(bytes, count, atLineStart, notFirst, found)
                          : CountStarts16(bytes, count, atLineStart, notFirst, found);
}

// From bytes + p, where p >= 1, 64 bytes at a time: the first p at or before
// the first counted line start or Ctrl-Z, which the 16-byte steps then find.
ROTLINE_AVX2 uint32_t PassUncounted64(const uint8_t* bytes, uint32_t p, uint16_t count,
                                      const uint8_t* notFirst) {
    const NotFirst32 excluded = {Bytes32(notFirst[0]), Bytes32(notFirst[1]), Bytes32(notFirst[2]),
                                 Bytes32(notFirst[3])};
    for (; p + 64 <= count; p += 64) {
        __m256i ctrlZ = _mm256_setzero_si256();
        __m256i starts = _mm256_or_si256(CountedStartsAt32(bytes + p, excluded, &ctrlZ),
                                         CountedStartsAt32(bytes + p + 32, excluded, &ctrlZ));
        if (!_mm256_testz_si256(_mm256_or_si256(starts, ctrlZ), _mm256_set1_epi8(-1)))
            break;
    }
    return p;
}

} // namespace

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    uint16_t at = 0;
    for (; count - at >= 16; at = static_cast<uint16_t>(at + 16)) {
        if (uint32_t m = LineEndMask(Load(bytes + at)))
            return static_cast<uint16_t>(at + __builtin_ctz(m));
    }
    if (at == count)
        return count;
    if (count >= 16) {
        // The last 16 bytes, of which those already looked at are left out.
        uint16_t from = static_cast<uint16_t>(count - 16);
        uint32_t m = LineEndMask(Load(bytes + from)) >> (at - from);
        return m ? static_cast<uint16_t>(at + __builtin_ctz(m)) : count;
    }
    return static_cast<uint16_t>(
        at + PortableFindLineEnd(bytes + at, static_cast<uint16_t>(count - at)));
}

bool CountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                     const uint8_t* notFirst, uint16_t* starts) {
    *starts = 0;
    if (count == 0)
        return true;
    uint32_t found = 0;
    if (!CountStartsFastest(bytes, count, atLineStart, notFirst, &found))
        return false;
    *starts = static_cast<uint16_t>(found);
    return true;
}

uint16_t FindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                              const uint8_t* notFirst) {
    if (count == 0 || bytes[0] == kScanCtrlZ || (atLineStart && !IsOneOfFour(bytes[0], notFirst)))
        return 0;
    const NotFirst excluded = NotFirstLanes(notFirst);
    uint32_t p = Avx2For(count) ? PassUncounted64(bytes, 1, count, notFirst) : 1;
    for (; p + 16 <= count; p += 16) {
        __m128i ctrlZ = _mm_setzero_si128();
        __m128i starts = CountedStartsAt(bytes + p, excluded, &ctrlZ);
        if (uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(starts, ctrlZ))))
            return static_cast<uint16_t>(p + __builtin_ctz(m));
    }
    if (p == count)
        return count;
    if (count >= 17) {
        // The last 16 bytes, of which those already looked at are left out.
        uint32_t from = count - 16u;
        __m128i ctrlZ = _mm_setzero_si128();
        __m128i starts = CountedStartsAt(bytes + from, excluded, &ctrlZ);
        uint32_t m =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(starts, ctrlZ))) >> (p - from);
        return m ? static_cast<uint16_t>(p + __builtin_ctz(m)) : count;
    }
    return static_cast<uint16_t>(
        p + PortableFindCountedLineStart(bytes + p, static_cast<uint16_t>(count - p),
                                         bytes[p - 1] == kScanCR || bytes[p - 1] == kScanLF,
                                         notFirst));
}

bool UseAvx2Scan(bool wanted) {
    bool can = ProcessorHasAvx2();
    useAvx2 = wanted && can ? 1 : 0;
    return !wanted || can;
}

#else

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    return PortableFindLineEnd(bytes, count);
}

bool CountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                     const uint8_t* notFirst, uint16_t* starts) {
    return PortableCountLineStarts(bytes, count, atLineStart, notFirst, starts);
}

uint16_t FindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                              const uint8_t* notFirst) {
    return PortableFindCountedLineStart(bytes, count, atLineStart, notFirst);
}

bool UseAvx2Scan(bool wanted) {
    return !wanted;
}

#endif
