// Writing to the process's standard output and standard error.
#pragma once

#include <stddef.h>

#include "platform/posix/textsink.h"

// Every byte to fd, retried when interrupted. Returns 0, or the errno of the
// failure; a reader that has gone (EPIPE) chose not to read on and counts as
// no failure.
int WriteAllBytes(int fd, const char* bytes, size_t length);

// A text sink writing to fd; error keeps the first failure.
struct OutputSink {
    int fd;
    int error;
};
void StartOutputSink(OutputSink* sink, TextSink* text, int fd);
