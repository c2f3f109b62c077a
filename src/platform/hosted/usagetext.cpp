// --help on Linux and Windows: a short usage text on standard output, as the
// programs of those systems answer it, instead of the help screen.
#include <stdint.h>

#include "messages/textgen.h"
#include "platform/config.h"
#include "platform/machine.h"
#include "platform/pc/host.h"

// kPosixStored, kPosixLengths, kWindowsStored, kWindowsLengths: the lines of
// each system's text, scrambled by the build as the catalogue's texts are.
#include "usage_texts.inc"

namespace {

uint8_t Text[4096];
uint16_t TextLength;

// Each line is scrambled on its own, as a catalogue entry is.
void PutLines(const uint8_t* stored, const uint8_t* lengths, unsigned lineCount) {
    for (unsigned line = 0; line < lineCount; line++) {
        TextGen gen;
        StartTextGen(&gen);
        for (uint8_t i = 0; i < lengths[line] && TextLength < sizeof Text; i++)
            Text[TextLength++] = static_cast<uint8_t>(*stored++ - DrawTextOffset(&gen));
        for (const char* end = kOwnLineEnd; *end != 0 && TextLength < sizeof Text; end++)
            Text[TextLength++] = static_cast<uint8_t>(*end);
    }
}

} // namespace

// Written through DOS, as the program's other lines are, so that a failing
// output ends as theirs do.
void ShowMachineHelp() {
    TextLength = 0;
    if (HostIsWindows())
        PutLines(kWindowsStored, kWindowsLengths, sizeof kWindowsLengths);
    else
        PutLines(kPosixStored, kPosixLengths, sizeof kPosixLengths);
    uint16_t done = 0;
    uint16_t result = DosWrite(1, Text, TextLength, &done);
    RunEnd end{};
    end.cause = EndCause::kDone;
    if (result != 0 || done != TextLength) {
        end.cause = EndCause::kOutputFailed;
        end.dosResult = result != 0 ? result : kShortWrite;
    }
    RecordRunEnd(&end);
    DosExit(end.cause == EndCause::kDone ? kExitDone : kExitOutputFailed);
}
