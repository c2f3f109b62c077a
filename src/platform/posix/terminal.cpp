#include "platform/posix/terminal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/posix/numbers.h"
#include "platform/posix/output.h"
#include "platform/posix/screenblock.h"

const uint16_t kCp437ToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void PutCp437AsUtf8(TextSink* out, uint8_t ch) {
    uint16_t u = kCp437ToUnicode[ch];
    if (u == 0)
        u = ' ';
    if (u < 0x80) {
        PutChar(out, static_cast<char>(u));
    } else if (u < 0x800) {
        PutChar(out, static_cast<char>(0xC0 | u >> 6));
        PutChar(out, static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        PutChar(out, static_cast<char>(0xE0 | u >> 12));
        PutChar(out, static_cast<char>(0x80 | (u >> 6 & 0x3F)));
        PutChar(out, static_cast<char>(0x80 | (u & 0x3F)));
    }
}

void PutPlainScreen(const DisplayedScreen& screen, TextSink* out) {
    unsigned blankRows = 0;
    for (unsigned row = 0; row < screen.rows; row++) {
        unsigned width = DrawnWidth(screen, row, false);
        if (width == 0) {
            blankRows++;
            continue;
        }
        for (; blankRows > 0; blankRows--)
            PutChar(out, '\n');
        for (unsigned column = 0; column < width; column++)
            PutCp437AsUtf8(out, ScreenChar(screen, column, row));
        PutChar(out, '\n');
    }
}

static void PutNumber(TextSink* out, unsigned n) {
    char digits[32];
    PutText(out, digits, FormatNumber(digits, n, 10, 1));
}

// PC colour numbers run blue-green-red from bit 0; the terminal's red-green-blue.
static const uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Every change starts from the terminal's own colours, so that none of the
// previous cell's is left behind.
static void PutColours(TextSink* out, CellColours colours) {
    PutText(out, "\x1b[0");
    if (colours.foreground != kHostDefault) {
        PutChar(out, ';');
        PutNumber(out,
                  (colours.foreground & 0x08 ? 90u : 30u) + kAnsiColour[colours.foreground & 0x07]);
    }
    if (colours.background != kHostDefault) {
        PutChar(out, ';');
        PutNumber(out, 40u + kAnsiColour[colours.background & 0x07]);
    }
    PutChar(out, 'm');
}

void PutTerminalScreen(const DisplayedScreen& screen, bool colour, TextSink* out) {
    ScreenBlock block = PlanScreenBlock(screen, colour);
    CellColours current = kHostColours;
    for (unsigned row = 0; row < block.rows; row++) {
        if (row > 0)
            PutText(out, "\r\n");
        unsigned width = DrawnWidth(screen, row, colour);
        for (unsigned column = 0; column < width; column++) {
            CellColours colours = HostColours(ScreenAttr(screen, column, row));
            if (colour && !SameColours(colours, current)) {
                PutColours(out, colours);
                current = colours;
            }
            PutCp437AsUtf8(out, ScreenChar(screen, column, row));
        }
        // Back to the terminal's own colours before the line feed: one that
        // scrolls fills the new line with the colours in force.
        if (!SameColours(current, kHostColours)) {
            PutColours(out, kHostColours);
            current = kHostColours;
        }
    }
    unsigned lineFeeds = block.rows == 0 ? block.cursorRow : block.cursorRow - (block.rows - 1);
    for (unsigned i = 0; i < lineFeeds; i++)
        PutText(out, "\r\n");
    if (block.cursorColumn > 0) {
        PutText(out, "\x1b[");
        PutNumber(out, block.cursorColumn);
        PutChar(out, 'C');
    }
}

int ShowScreenAtEnd() {
    DisplayedScreen screen = DisplayedPage0();
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, 1);
    const char* term = getenv("TERM");
    if (!isatty(1) || (term != nullptr && strcmp(term, "dumb") == 0)) {
        PutPlainScreen(screen, &out);
    } else {
        const char* noColour = getenv("NO_COLOR");
        PutTerminalScreen(screen, noColour == nullptr || noColour[0] == 0, &out);
    }
    FlushText(&out);
    return sink.error;
}

#if defined(ROTLINE_TESTING)
static void AppendToString(void* context, const char* bytes, size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

void AppendCp437AsUtf8(std::string* text, uint8_t ch) {
    TextSink out;
    StartTextSink(&out, AppendToString, text);
    PutCp437AsUtf8(&out, ch);
    FlushText(&out);
}

std::string PlainScreenText(const DisplayedScreen& screen) {
    std::string text;
    TextSink out;
    StartTextSink(&out, AppendToString, &text);
    PutPlainScreen(screen, &out);
    FlushText(&out);
    return text;
}

std::string TerminalScreenText(const DisplayedScreen& screen, bool colour) {
    std::string text;
    TextSink out;
    StartTextSink(&out, AppendToString, &text);
    PutTerminalScreen(screen, colour, &out);
    FlushText(&out);
    return text;
}
#endif
