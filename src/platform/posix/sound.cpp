#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "platform/machine.h"

// The terminal's bell stands in for the speaker; a pipe gets no bell character.
void SoundTone(uint16_t) {
    if (isatty(1)) {
        ssize_t ignored = write(1, "\a", 1);
        (void)ignored;
    }
}

void SoundOff() {}

// The host's clock needs no calibration.
void DelayMilliseconds(uint16_t ms) {
    struct timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
