// Short strings: a length byte followed by at most 255 single-byte characters.
// Every text, line and path of the program is one. Assigning to a string with a
// smaller maximum keeps the first characters; joining keeps the first 255.
#pragma once

#include <stdint.h>

struct ShortStr {
    uint8_t len;
    uint8_t ch[255];
};

// The line strings of the list and the target field hold at most this many.
inline constexpr uint8_t kLineMax = 60;

void StrClear(ShortStr* s);
// dst := the first `max` characters of src.
void StrAssign(ShortStr* dst, const ShortStr* src, uint8_t max);
// dst := dst + src, keeping the first 255 characters.
void StrAppend(ShortStr* dst, const ShortStr* src);
// dst := dst + a zero-terminated literal (the separators " ", "- ", ...).
void StrAppendLiteral(ShortStr* dst, const char* literal);
void StrAppendChar(ShortStr* dst, uint8_t c);
// Copies s into out as a zero-terminated string; out holds at least 256 bytes.
void StrToAsciiz(const ShortStr* s, char* out);
