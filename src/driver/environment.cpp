/*
 * Builds an upper-cased search key from the name and has the platform copy the matching value
 * straight into the returned string.
 */
#include "driver/environment.h"

#include "platform/machine.h"

static uint8_t UpperCase(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

ShortStr EnvironmentValue(const ShortStr* name) {
    ShortStr key;
    StrClear(&key);
    for (uint8_t i = 0; i < name->len; i++)
        StrAppendChar(&key, UpperCase(name->ch[i]));
    // "path" is searched for as "PATH=".
    StrAppendChar(&key, '=');

    ShortStr value;
    value.len = FindEnvironmentValue(key.ch, key.len, value.ch, sizeof value.ch);
    return value;
}
