#include "driver/commandline.h"

#include "driver/endrecord.h"
#include "driver/rotate.h"
#include "driver/run.h"
#include "driver/screens.h"
#include "platform/machine.h"
#include "screen/direct.h"

static constexpr int32_t kLowestIndex = 1;
static constexpr int32_t kHighestIndex = 32766;
// Any magnitude above the highest index is refused; accumulating stops here so
// that no digit string, however long, can wrap back into range.
static constexpr int32_t kTooLarge = kHighestIndex + 1;

static int16_t DigitValue(uint8_t c, bool hex) {
    if (c >= '0' && c <= '9')
        return static_cast<int16_t>(c - '0');
    if (hex && c >= 'A' && c <= 'F')
        return static_cast<int16_t>(c - 'A' + 10);
    if (hex && c >= 'a' && c <= 'f')
        return static_cast<int16_t>(c - 'a' + 10);
    return -1;
}

bool ParseIndexArgument(const ShortStr* arg, int16_t* value) {
    uint8_t i = 0;
    bool negative = false;
    if (i < arg->len && (arg->ch[i] == '+' || arg->ch[i] == '-')) {
        negative = arg->ch[i] == '-';
        i++;
    }
    bool hex = false;
    if (i < arg->len && arg->ch[i] == '$') {
        hex = true;
        i++;
    }
    if (i == arg->len)
        return false;
    int32_t magnitude = 0;
    for (; i < arg->len; i++) {
        int16_t digit = DigitValue(arg->ch[i], hex);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > kTooLarge)
            magnitude = kTooLarge;
    }
    int32_t n = negative ? -magnitude : magnitude;
    if (n < kLowestIndex || n > kHighestIndex)
        return false;
    *value = static_cast<int16_t>(n);
    return true;
}

ShortStr FirstArgument(const ShortStr* tail) {
    ShortStr arg;
    StrClear(&arg);
    uint8_t i = 0;
    while (i < tail->len && tail->ch[i] <= ' ')
        i++;
    while (i < tail->len && tail->ch[i] > ' ') {
        StrAppendChar(&arg, tail->ch[i]);
        i++;
    }
    return arg;
}

static ShortStr CommandTail() {
    uint16_t psp = PspSegment();
    ShortStr tail;
    tail.len = PeekByte(psp, 0x80);
    for (uint8_t i = 0; i < tail.len; i++)
        tail.ch[i] = PeekByte(psp, static_cast<uint16_t>(0x81 + i));
    return tail;
}

void StartRun() {
    HideCursor();
    SetTextColor(7);
    ClearScreen();
    UsableLineCount = 0;
    ShortStr tail = CommandTail();
    ShortStr arg = FirstArgument(&tail);
    if (arg.len == 0)
        return;
    int16_t index = 0;
    if (!ParseIndexArgument(&arg, &index)) {
        NoteEnd(EndCause::kBadArgument, EndFile::kNone, nullptr);
        NoteEndName(&arg);
        UsageScreen();
    }
    RotationIndex = index;
}
