// --help on Linux and Windows: a short usage text on standard output, as the
// programs of those systems answer it, instead of the help screen.
#include <stdint.h>

#include "messages/decode.h"
#include "platform/machine.h"
#include "platform/pc/host.h"

// kPosixStored, kPosixLengths, kWindowsStored, kWindowsLengths: the lines of
// each system's text, scrambled by the build as the catalogue's texts are.
#include "usage_texts.inc"

namespace {

// Each line is scrambled on its own, as a catalogue entry is, and given to put
// revealed, without its line end.
void VisitLines(const uint8_t* stored, const uint8_t* lengths, unsigned lineCount,
                void (*put)(const uint8_t* line, uint16_t length)) {
    uint8_t line[256];
    for (unsigned n = 0; n < lineCount; n++) {
        __builtin_memcpy(line, stored, lengths[n]);
        stored += lengths[n];
        DecodeText(line, lengths[n]);
        put(line, lengths[n]);
    }
}

} // namespace

// The usage text in the host's own words: Windows' names its options and
// variables as its users type them.
bool VisitMachineHelp(void (*put)(const uint8_t* line, uint16_t length)) {
    if (HostWordsDialect() == HostDialect::kWindows)
        VisitLines(kWindowsStored, kWindowsLengths, sizeof kWindowsLengths, put);
    else
        VisitLines(kPosixStored, kPosixLengths, sizeof kPosixLengths, put);
    return true;
}
