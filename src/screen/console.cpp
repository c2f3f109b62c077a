/*
 * Draws the characters of standard output into video memory and obeys bell, backspace, line feed
 * and carriage return. ConsoleStart puts this device in place of the one bound before, and from
 * then on the stream's buffer arrives at ConsoleWrite. ConsolePos carries the output position from
 * one call to the next, and its address must match its column and row. The hardware cursor is not
 * moved.
 */
#include "screen/console.h"

#include "common/checks.h"
#include "platform/machine.h"
#include "screen/direct.h"
#include "screen/geometry.h"

ConsoleWindowRec ConsoleWindow;
ConsolePosRec ConsolePos;

static void MoveTo(uint8_t column, uint8_t row) {
    ConsolePos.column = column;
    ConsolePos.row = row;
    ConsolePos.address = CellAddress(column, row);
}

// Keeps the column. On the bottom row the text moves up instead and the position stays; in a
// window of one row nothing is moved and that row is just blanked.
static void LineFeed() {
    if (ConsolePos.row == ConsoleWindow.bottom)
        ScrollBlockUp(ConsoleWindow.left, static_cast<uint8_t>(ConsoleWindow.top + 1),
                      ConsoleWindow.right, ConsoleWindow.bottom, 1, TextAttr);
    else
        MoveTo(ConsolePos.column, static_cast<uint8_t>(ConsolePos.row + 1));
}

// Only moves the position, without erasing; from the left edge it goes to the end of the row
// above.
static void BackSpace() {
    if (ConsolePos.column != ConsoleWindow.left)
        MoveTo(static_cast<uint8_t>(ConsolePos.column - 1), ConsolePos.row);
    else if (ConsolePos.row != ConsoleWindow.top)
        MoveTo(ConsoleWindow.right, static_cast<uint8_t>(ConsolePos.row - 1));
    // At the window's first cell there is nothing before it: the position stays.
}

static void StoreChar(uint8_t c) {
    // The character is the low byte and the attribute the high one: "A" in attribute 07h is stored
    // as 0741h.
    PokeWord(ConsolePos.address.segment, ConsolePos.address.offset,
             static_cast<uint16_t>(TextAttr << 8 | c));
    ConsolePos.address.offset = static_cast<uint16_t>(ConsolePos.address.offset + 2);
    ConsolePos.column++;
    // Columns is at most 255, so right is at most 254 and the step past it cannot wrap to 0.
    if (ConsolePos.column > ConsoleWindow.right) {
        if (ConsolePos.row == ConsoleWindow.bottom) {
            // Back to the left edge first, because LineFeed keeps the column, which is now outside
            // the window.
            MoveTo(ConsoleWindow.left, ConsolePos.row);
            LineFeed();
        } else {
            MoveTo(ConsoleWindow.left, static_cast<uint8_t>(ConsolePos.row + 1));
        }
    }
}

static void Bell() {
    SoundTone(880);
    // Output waits here, so characters behind a bell appear only after the tone.
    DelayMilliseconds(750);
    SoundOff();
}

uint16_t ConsoleWrite(TextStream* stream) {
    for (uint16_t i = 0; i < stream->pending; i++) {
        uint8_t c = stream->buffer[i];
        switch (c) {
        case 0x07:
            Bell();
            break;
        case 0x08:
            BackSpace();
            break;
        case 0x0A:
            LineFeed();
            break;
        case 0x0D:
            MoveTo(ConsoleWindow.left, ConsolePos.row);
            break;
        default:
            StoreChar(c);
            break;
        }
    }
    stream->pending = 0;
    return 0;
}

uint16_t ConsoleClose(TextStream*) {
    return 0;
}

uint16_t ConsoleOpen(TextStream* stream) {
    stream->inOut = ConsoleWrite;
    stream->flush = ConsoleWrite;
    stream->close = ConsoleClose;
    return 0;
}

static uint8_t Confined(uint8_t value, uint8_t low, uint8_t high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

void ConsoleStart(uint8_t column, uint8_t row) {
    ConsoleWindow.left = 0;
    ConsoleWindow.top = 0;
    // InitScreen must have run, as the edges come from its geometry: 80 by 25 gives right 79 and
    // bottom 24.
    ConsoleWindow.right = CheckedByte(int32_t{ScreenGeometry.Columns} - 1);
    ConsoleWindow.bottom = CheckedByte(int32_t{ScreenGeometry.Rows} - 1);

    StdOutput.handle = kNoHandle;
    StdOutput.state = kStreamClosed;
    StdOutput.capacity = kStreamBufferSize;
    StdOutput.buffer = StdOutput.ownBuffer;
    StdOutput.open = ConsoleOpen;
    StdOutput.name[0] = 0;
    OpenStreamForOutput(&StdOutput);

    // A previous program may have left the cursor off the screen (hidden below
    // the last row); every store must land inside the window, so output starts
    // at the nearest cell of the window instead.
    MoveTo(Confined(column, ConsoleWindow.left, ConsoleWindow.right),
           Confined(row, ConsoleWindow.top, ConsoleWindow.bottom));
}
