// The line on standard error with which the hosted rotline says how a run
// ended and why: below the screen on a terminal, and for a reader who does not
// see the screen at all (a cron job, a script, a log).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "messages/storedtext.h"
#include "platform/hosted/textsink.h"

// An EndReporter (finishrun.h): the end the driver recorded (platform/machine.h),
// told in the host's words. Exit code 0 becomes 4 when the screen could not be
// written; every other code stays.
uint8_t ReportEndOnStandardError(uint8_t code, const char* report, uint16_t screenResult,
                                 uint32_t screenError);

// The line of a run broken off while its program file was being replaced:
// the line was written by then, and that is said, with whether its position
// in the list was stored. path is the program file's host path.
void ReportBreakAfterLine(bool indexStored, const char* path);

// "rotline: ", as each line begins.
void PutProgramName(TextSink* out);
// What the running image's last failure cost and why, in the host's words;
// dosResult where the host gave no reason of its own.
void PutImageFailureReason(TextSink* out, uint16_t dosResult);

// A stored text (messages/storedtext.h) written out plain.
void PutStoredBytes(TextSink* out, const uint8_t* bytes, uint8_t length);
template <unsigned N> void PutStored(TextSink* out, const StoredText<N>& text) {
    PutStoredBytes(out, text.bytes, N);
}
