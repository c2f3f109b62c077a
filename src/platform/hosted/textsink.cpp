/*
 * Gathers text in the sink's block and passes it to the take callback. A full block goes out only
 * when more text arrives, so the end of the text waits for FlushText. StartTextSink must come
 * first, as the other calls rely on its length and callback.
 */
#include "platform/hosted/textsink.h"

void StartTextSink(TextSink* sink, void (*take)(void*, const char*, size_t), void* context) {
    sink->take = take;
    sink->context = context;
    sink->length = 0;
}

void FlushText(TextSink* sink) {
    if (sink->length > 0)
        sink->take(sink->context, sink->bytes, sink->length);
    sink->length = 0;
}

void PutText(TextSink* sink, const char* bytes, size_t length) {
    while (length > 0) {
        if (sink->length == sizeof sink->bytes)
            FlushText(sink);
        size_t room = sizeof sink->bytes - sink->length;
        // With 4000 bytes held, 200 more go in as 96, a flush, then 104.
        size_t n = length < room ? length : room;
        __builtin_memcpy(sink->bytes + sink->length, bytes, n);
        sink->length += n;
        bytes += n;
        length -= n;
    }
}

void PutText(TextSink* sink, const char* text) {
    size_t length = 0;
    while (text[length] != 0)
        length++;
    PutText(sink, text, length);
}

void PutChar(TextSink* sink, char c) {
    if (sink->length == sizeof sink->bytes)
        FlushText(sink);
    sink->bytes[sink->length++] = c;
}
