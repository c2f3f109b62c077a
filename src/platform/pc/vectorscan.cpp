// The text scanning of the seam with SSE2, which every x86-64 processor has:
// 16 bytes compared at once, and the usable lines passed over counted 16
// bytes at a time, with no branch per line. Where the processor has AVX2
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

constexpr uint8_t kSemicolon = ';';
constexpr uint8_t kBlank = ' ';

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

// Lanes of the 16 bytes at p where a usable line starts, 0xFF each: after a CR
// or an LF, a byte other than CR, LF, ";" and blank. Whether an LF ends a line
// of its own or belongs to the CR before it makes no difference here: no usable
// line starts at an LF. The byte before p is looked at too. Lanes holding a
// Ctrl-Z are or-ed into *ctrlZ.
inline __m128i UsableStartsAt(const uint8_t* p, __m128i* ctrlZ) {
    __m128i v = Load(p), before = Load(p - 1);
    __m128i skipped = _mm_or_si128(LineEnds(v), _mm_or_si128(_mm_cmpeq_epi8(v, Bytes(kSemicolon)),
                                                             _mm_cmpeq_epi8(v, Bytes(kBlank))));
    *ctrlZ = _mm_or_si128(*ctrlZ, _mm_cmpeq_epi8(v, Bytes(kScanCtrlZ)));
    return _mm_andnot_si128(skipped, LineEnds(before));
}

// The lane counts of a (each below 256) added up.
inline uint32_t SumOfLanes(__m128i a) {
    __m128i sums = _mm_sad_epu8(a, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) +
                                 _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Whether the first of bytes[0..count), whose line start depends on what came
// before it, begins a usable line: added to *n; false at a Ctrl-Z. After a CR
// it may be that CR's LF, at which no usable line starts anyway.
inline bool CountFirstStart(const uint8_t* bytes, uint8_t state, uint32_t* n) {
    if (bytes[0] == kScanCtrlZ)
        return false;
    *n += state != kPassInLine && IsUsableLineStart(bytes[0]) ? 1 : 0;
    return true;
}

// The usable lines that start in bytes[0..count), for a pass that stood at
// `state` before them, counted 16 bytes at a time; false when a Ctrl-Z lies
// among those bytes, for the data end there and nothing after it counts.
bool CountUsableStarts(const uint8_t* bytes, uint16_t count, uint8_t state, uint32_t* found) {
    uint32_t n = 0;
    if (!CountFirstStart(bytes, state, &n))
        return false;
    uint32_t p = 1;
    __m128i ctrlZ = _mm_setzero_si128();
    __m128i lanes = _mm_setzero_si128(); // each lane counts up by one per usable start
    // A lane holds at most 255: the lanes are summed after every 255 steps.
    while (p + 16 <= count) {
        uint32_t stop = p + 255 * 16 < count ? p + 255 * 16 : count;
        for (; p + 16 <= stop; p += 16)
            lanes = _mm_sub_epi8(lanes, UsableStartsAt(bytes + p, &ctrlZ));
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
            lanes = _mm_sub_epi8(lanes, _mm_and_si128(keep, UsableStartsAt(bytes + from, &ctrlZ)));
        } else {
            for (; p < count; p++) {
                if (bytes[p] == kScanCtrlZ)
                    return false;
                bool starts = bytes[p - 1] == kScanCR || bytes[p - 1] == kScanLF;
                n += starts && IsUsableLineStart(bytes[p]) ? 1 : 0;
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

// UsableStartsAt for the 32 bytes at p.
ROTLINE_AVX2 inline __m256i UsableStartsAt32(const uint8_t* p, __m256i* ctrlZ) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    __m256i skipped = _mm256_or_si256(
        LineEnds32(v),
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kSemicolon))),
                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kBlank)))));
    *ctrlZ = _mm256_or_si256(*ctrlZ,
                             _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kScanCtrlZ))));
    return _mm256_andnot_si256(skipped, LineEnds32(before));
}

ROTLINE_AVX2 inline uint32_t SumOfLanes32(__m256i a) {
    __m256i sums = _mm256_sad_epu8(a, _mm256_setzero_si256());
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(half) +
                                 _mm_cvtsi128_si32(_mm_srli_si128(half, 8)));
}

// CountUsableStarts 32 bytes at a time; bytes too few for that are counted by
// the 16-byte form.
ROTLINE_AVX2 bool CountUsableStarts32(const uint8_t* bytes, uint16_t count, uint8_t state,
                                      uint32_t* found) {
    if (count < 33)
        return CountUsableStarts(bytes, count, state, found);
    uint32_t n = 0;
    if (!CountFirstStart(bytes, state, &n))
        return false;
    uint32_t p = 1;
    __m256i ctrlZ = _mm256_setzero_si256();
    __m256i lanes = _mm256_setzero_si256();
    while (p + 32 <= count) {
        uint32_t stop = p + 255 * 32 < count ? p + 255 * 32 : count;
        for (; p + 32 <= stop; p += 32)
            lanes = _mm256_sub_epi8(lanes, UsableStartsAt32(bytes + p, &ctrlZ));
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
        lanes =
            _mm256_sub_epi8(lanes, _mm256_and_si256(keep, UsableStartsAt32(bytes + from, &ctrlZ)));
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

// Whether to count 32 bytes at a time: asked of the processor once. On a
// virtual machine each CPUID traps to the hypervisor (about 6 us here, and the
// answer takes two), which is what counting 256 KiB with SSE2 rather than AVX2
// costs: the processor is asked only once a run has counted that much.
constexpr uint32_t kCountedBeforeAsking = 256 * 1024;
uint32_t countedUnasked = 0;
int useAvx2 = -1;

bool CountUsableStartsFastest(const uint8_t* bytes, uint16_t count, uint8_t state,
                              uint32_t* found) {
    if (useAvx2 < 0) {
        countedUnasked += count;
        if (countedUnasked < kCountedBeforeAsking)
            return CountUsableStarts(bytes, count, state, found);
        useAvx2 = ProcessorHasAvx2() ? 1 : 0;
    }
    return useAvx2 ? CountUsableStarts32(bytes, count, state, found)
                   : CountUsableStarts(bytes, count, state, found);
}

// Where a pass stands after the bytes (at least one): the last alone tells.
uint8_t StateAtEnd(const uint8_t* bytes, uint16_t count) {
    uint8_t last = bytes[count - 1];
    if (last == kScanCR)
        return kPassAfterCR;
    return last == kScanLF ? kPassAtLineStart : kPassInLine;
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

// Nearly always the bytes hold no Ctrl-Z and fewer usable lines than may be
// passed: then they are only counted. Otherwise they are passed line by line,
// to the line or the Ctrl-Z where the pass stops.
uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint8_t* state,
                       uint16_t* passed) {
    *passed = 0;
    if (count == 0)
        return 0;
    uint32_t found = 0;
    if (CountUsableStartsFastest(bytes, count, *state, &found) && found <= usable) {
        *passed = static_cast<uint16_t>(found);
        *state = StateAtEnd(bytes, count);
        return count;
    }
    return PortablePassOverLines(bytes, count, usable, state, passed);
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

uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint8_t* state,
                       uint16_t* passed) {
    return PortablePassOverLines(bytes, count, usable, state, passed);
}

bool UseAvx2Scan(bool wanted) {
    return !wanted;
}

#endif
