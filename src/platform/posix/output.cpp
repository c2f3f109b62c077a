/*
 * Writes bytes to a descriptor until none are left or a write fails, directly or as the callback
 * behind a text sink.
 */
#include "platform/posix/output.h"

#include <errno.h>
#include <unistd.h>

int WriteAllBytes(int fd, const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EPIPE ? 0 : errno;
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

static void TakeIntoFd(void* context, const char* bytes, size_t length) {
    OutputSink* sink = static_cast<OutputSink*>(context);
    // After a failure, later text is dropped and the first error stays.
    if (sink->error != 0)
        return;
    sink->error = WriteAllBytes(sink->fd, bytes, length);
}

void StartOutputSink(OutputSink* sink, TextSink* text, int fd) {
    sink->fd = fd;
    sink->error = 0;
    StartTextSink(text, TakeIntoFd, sink);
}
