#include "driver/environment.h"

#include "platform/machine.h"

// DOS keeps an environment block within 32 KB; nothing beyond it is searched.
static constexpr uint16_t kEnvironmentLimit = 0x8000;

static uint8_t UpperCase(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

ShortStr EnvironmentValue(const ShortStr* name) {
    ShortStr key;
    StrClear(&key);
    for (uint8_t i = 0; i < name->len; i++)
        StrAppendChar(&key, UpperCase(name->ch[i]));
    StrAppendChar(&key, '=');

    ShortStr value;
    StrClear(&value);
    uint16_t segment = PeekWord(PspSegment(), 0x2C);
    uint16_t entry = 0;
    while (entry < kEnvironmentLimit && PeekByte(segment, entry) != 0) {
        uint16_t at = entry;
        uint16_t matched = 0;
        while (matched < key.len && at < kEnvironmentLimit &&
               PeekByte(segment, at) == key.ch[matched]) {
            matched++;
            at++;
        }
        if (matched == key.len) {
            for (uint8_t c; at < kEnvironmentLimit && (c = PeekByte(segment, at)) != 0; at++)
                StrAppendChar(&value, c);
            return value;
        }
        while (at < kEnvironmentLimit && PeekByte(segment, at) != 0)
            at++;
        entry = static_cast<uint16_t>(at + 1);
    }
    return value;
}
