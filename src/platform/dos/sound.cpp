// The PC speaker through timer channel 2, and a delay loop timed on the BIOS
// tick when the first delay is asked for.

#include "platform/machine.h"

namespace {

inline uint8_t InPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

constexpr uint32_t kTimerHz = 1193181;
constexpr uint16_t kBiosSegment = 0x0040;
constexpr uint16_t kTickOffset = 0x006C;
// One BIOS tick is 54.925 ms; 55 is close enough for a bell.
constexpr uint32_t kMsPerTick = 55;

uint32_t LoopsPerMs = 0; // 0 until the first delay has timed the loop
// A byte that never changes: the delay spins on it as calibration spins on the tick.
const volatile uint8_t Steady = 0;

// Spins until the byte at segment:offset differs from `seen`, at most `loops`
// times; returns the loops left. Calibration and delay run this same loop.
uint32_t SpinWhileSame(uint16_t segment, uint16_t offset, uint8_t seen, uint32_t loops) {
    asm volatile("movw %w1, %%fs\n\t"
                 "1:\n\t"
                 "cmpb %%fs:(%2), %b3\n\t"
                 "jne 2f\n\t"
                 "addr32 loop 1b\n\t"
                 "2:"
                 : "+c"(loops)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(seen)
                 : "memory", "cc");
    return loops;
}

// Starts on a tick edge, then counts the loops that one whole tick takes.
// Returns the milliseconds that took, which count towards the delay asked for.
uint32_t CalibrateDelay() {
    uint8_t tick = PeekByte(kBiosSegment, kTickOffset);
    uint32_t edge = 0xFFFFFFFF - SpinWhileSame(kBiosSegment, kTickOffset, tick, 0xFFFFFFFF);
    tick = PeekByte(kBiosSegment, kTickOffset);
    uint32_t left = SpinWhileSame(kBiosSegment, kTickOffset, tick, 0xFFFFFFFF);
    uint32_t perMs = (0xFFFFFFFF - left) / kMsPerTick;
    LoopsPerMs = perMs == 0 ? 1 : perMs;
    return kMsPerTick + edge / LoopsPerMs;
}

} // namespace

void SoundTone(uint16_t hz) {
    if (hz == 0) {
        SoundOff();
        return;
    }
    uint32_t divisor = kTimerHz / hz;
    if (divisor > 0xFFFF)
        divisor = 0xFFFF;
    OutPort(0x43, 0xB6); // channel 2, low then high byte, square wave
    OutPort(0x42, static_cast<uint8_t>(divisor));
    OutPort(0x42, static_cast<uint8_t>(divisor >> 8));
    OutPort(0x61, InPort(0x61) | 0x03);
}

void SoundOff() {
    OutPort(0x61, InPort(0x61) & 0xFC);
}

void DelayMilliseconds(uint16_t ms) {
    uint32_t waited = LoopsPerMs == 0 ? CalibrateDelay() : 0;
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    uint16_t steady = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&Steady));
    for (uint32_t i = waited; i < ms; i++)
        SpinWhileSame(ds, steady, 0, LoopsPerMs);
}
