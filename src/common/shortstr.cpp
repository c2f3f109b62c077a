/*
 * Copies and extends length-prefixed strings in storage the caller owns; the appending functions
 * all go through StrAppendChar, which keeps the length in range.
 */
#include "common/shortstr.h"

void StrClear(ShortStr* s) {
    s->len = 0;
}

void StrAssign(ShortStr* dst, const ShortStr* src, uint8_t max) {
    uint8_t n = src->len < max ? src->len : max;
    for (uint8_t i = 0; i < n; i++)
        dst->ch[i] = src->ch[i];
    dst->len = n;
}

void StrAppendChar(ShortStr* dst, uint8_t c) {
    // At 255 the character is dropped, since one more increment would wrap the length to 0.
    if (dst->len < 255) {
        dst->ch[dst->len] = c;
        dst->len++;
    }
}

void StrAppend(ShortStr* dst, const ShortStr* src) {
    // src may be dst itself: take the length before it grows.
    uint8_t n = src->len;
    for (uint8_t i = 0; i < n; i++)
        StrAppendChar(dst, src->ch[i]);
}

void StrAppendLiteral(ShortStr* dst, const char* literal) {
    for (; *literal != 0; literal++)
        StrAppendChar(dst, static_cast<uint8_t>(*literal));
}

void StrToAsciiz(const ShortStr* s, char* out) {
    for (uint8_t i = 0; i < s->len; i++)
        out[i] = static_cast<char>(s->ch[i]);
    // A full string puts this zero at out[255].
    out[s->len] = 0;
}
