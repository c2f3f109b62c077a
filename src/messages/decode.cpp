/*
 * Undoes the stored scrambling by replaying the offset sequence and subtracting it byte by byte.
 * The sequence restarts from the fixed seed on each call, so a text decodes the same whatever was
 * decoded before it.
 */
#include "messages/decode.h"

#include "common/checks.h"
#include "messages/textgen.h"

void DecodeText(uint8_t* buffer, uint8_t count) {
    TextGen gen;
    StartTextGen(&gen);
    for (uint16_t i = 0; i < count; i++) {
        uint16_t offset = DrawTextOffset(&gen);
        int16_t plain =
            static_cast<int16_t>(static_cast<int16_t>(buffer[i]) - static_cast<int16_t>(offset));
        if (plain < 0)
            RunError(kRangeError);
        buffer[i] = static_cast<uint8_t>(plain);
    }
}
