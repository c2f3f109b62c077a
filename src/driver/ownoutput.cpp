#include "driver/ownoutput.h"

#include "common/hiddentext.h"
#include "driver/runend.h"
#include "platform/config.h"
#include "platform/machine.h"
#include "runtime/textstream.h"

static uint8_t Gathered[kOwnOutputSize];
static uint16_t GatheredCount;

static void WriteGathered() {
    uint16_t count = GatheredCount;
    GatheredCount = 0;
    uint16_t done = 0;
    uint16_t result = DosWrite(1, Gathered, count, &done);
    if (result == 0 && done == count)
        return;
    NoteEnd(EndCause::kOutputFailed, EndFile::kNone, nullptr);
    NoteEndResult(result == 0 ? kShortWrite : result);
    HandEndDown(0);
    Halt(kExitOutputFailed);
}

void PutOwnChar(uint8_t c) {
    if (GatheredCount == kOwnOutputSize)
        WriteGathered();
    Gathered[GatheredCount++] = c;
}

// A line's bytes go in as runs that fit the buffer, not a byte and a test at a
// time: listing a long list is mostly this copy.
void PutOwnBytes(const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        if (GatheredCount == kOwnOutputSize)
            WriteGathered();
        // Room is at least 1 after the test above, so each pass moves something and the loop ends.
        uint16_t room = static_cast<uint16_t>(kOwnOutputSize - GatheredCount);
        uint16_t part = count < room ? count : room;
        __builtin_memcpy(Gathered + GatheredCount, bytes, part);
        GatheredCount = static_cast<uint16_t>(GatheredCount + part);
        bytes += part;
        count = static_cast<uint16_t>(count - part);
    }
}

void PutOwnText(const ShortStr* text) {
    PutOwnBytes(text->ch, text->len);
}

void PutOwnNumber(int32_t n) {
    uint8_t digits[10];
    uint8_t at = sizeof digits;
    // Digits are filled in from the back; ten places hold 2147483647, and testing at the end gives
    // 0 its one digit.
    do {
        digits[--at] = static_cast<uint8_t>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    PutOwnBytes(digits + at, static_cast<uint16_t>(sizeof digits - at));
}

void PutOwnLineEnd() {
    PutOwnBytes(reinterpret_cast<const uint8_t*>(kOwnLineEnd), sizeof kOwnLineEnd - 1);
}

void PutOwnRevealed(const char* hidden, uint16_t count) {
    for (uint16_t i = 0; i < count; i++)
        PutOwnChar(static_cast<uint8_t>(Revealed(hidden[i])));
}

void EndOwnOutput() {
    if (GatheredCount != 0)
        WriteGathered();
    NoteEnd(EndCause::kDone, EndFile::kNone, nullptr);
    HandEndDown(0);
    Halt(kExitDone);
}
