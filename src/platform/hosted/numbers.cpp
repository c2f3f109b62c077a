/*
 * Turns a number into digits by repeated division.
 */
#include "platform/hosted/numbers.h"

size_t FormatNumber(char* out, uint32_t value, uint8_t base, uint8_t width) {
    char reversed[32];
    size_t count = 0;
    // Runs once even for 0. The digits arrive lowest first: 9 with width 2 becomes "90" and is
    // turned round to "09".
    do {
        uint32_t digit = value % base;
        reversed[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value != 0 && count < sizeof reversed);
    while (count < width && count < sizeof reversed)
        reversed[count++] = '0';
    for (size_t i = 0; i < count; i++)
        out[i] = reversed[count - 1 - i];
    return count;
}
