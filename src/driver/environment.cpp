#include "driver/environment.h"

#include "platform/machine.h"

static uint8_t UpperCase(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

ShortStr EnvironmentValue(const ShortStr* name, uint32_t* length) {
    ShortStr key;
    StrClear(&key);
    for (uint8_t i = 0; i < name->len; i++)
        StrAppendChar(&key, UpperCase(name->ch[i]));
    StrAppendChar(&key, '=');

    ShortStr value;
    *length = FindEnvironmentValue(key.ch, key.len, value.ch, sizeof value.ch);
    value.len = static_cast<uint8_t>(*length < sizeof value.ch ? *length : sizeof value.ch);
    return value;
}
