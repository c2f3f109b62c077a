// Text gathered into a fixed block and handed on whenever the block is full.
#pragma once

#include <stddef.h>

struct TextSink {
    void (*take)(void* context, const char* bytes, size_t length);
    void* context;
    size_t length;
    char bytes[4096];
};

void StartTextSink(TextSink* sink, void (*take)(void*, const char*, size_t), void* context);
void PutText(TextSink* sink, const char* bytes, size_t length);
void PutText(TextSink* sink, const char* text);
void PutChar(TextSink* sink, char c);
// Hands on what the block holds.
void FlushText(TextSink* sink);
