// Text for the host's standard output and standard error.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/hosted/textsink.h"
#include "platform/pc/host.h"

// Every byte to file. Returns 0, kShortWrite where fewer went out, or the
// host's result; a reader that has gone (kDosBrokenPipe) chose not to read on
// and counts as no failure.
uint16_t WriteAllBytes(HostFile file, const char* bytes, size_t length);

// A text sink writing to file; result keeps the first failure.
struct OutputSink {
    HostFile file;
    uint16_t result;
};
void StartOutputSink(OutputSink* sink, TextSink* text, HostFile file);
