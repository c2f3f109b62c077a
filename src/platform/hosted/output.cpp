/*
 * Writes to host files and remembers the first failure for whoever reads the sink afterwards.
 */
#include "platform/hosted/output.h"

uint16_t WriteAllBytes(HostFile file, const char* bytes, size_t length) {
    uint32_t done = 0;
    uint16_t result = HostWrite(file, bytes, static_cast<uint32_t>(length), &done);
    // A reader that has gone away counts as success.
    if (result == kDosBrokenPipe)
        return 0;
    if (result == 0 && done != length)
        return kShortWrite;
    return result;
}

static void TakeIntoFile(void* context, const char* bytes, size_t length) {
    OutputSink* sink = static_cast<OutputSink*>(context);
    // After a failure the rest is dropped, so the first result stays.
    if (sink->result != 0)
        return;
    sink->result = WriteAllBytes(sink->file, bytes, length);
}

void StartOutputSink(OutputSink* sink, TextSink* text, HostFile file) {
    sink->file = file;
    sink->result = 0;
    StartTextSink(text, TakeIntoFile, sink);
}
