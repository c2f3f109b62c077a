#include "platform/machine.h"
#include "platform/pc/host.h"

// The terminal's bell stands in for the speaker.
void SoundTone(uint16_t) {
    HostRingBell();
}

void SoundOff() {}

// The host's clock needs no calibration.
void DelayMilliseconds(uint16_t ms) {
    HostSleep(ms);
}
