#include "platform/posix/terminal.h"

#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/hosted/numbers.h"
#include "platform/hosted/output.h"
#include "platform/hosted/screenblock.h"
#include "platform/hosted/screentext.h"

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

// A fresh line where the cursor is not at column 0, without asking the
// terminal where it is (an answer read back can come late, after the program
// has ended, and land on the shell's command line): as many blanks as the
// terminal is wide, then a carriage return. From column 0 they fill the line
// and leave the cursor at its end, waiting to wrap, and the return takes it
// back; from any other column they wrap onto the next line, and the return
// leaves the cursor at its start. Shells start their prompts so.
static void PutFreshLine(TextSink* out, unsigned terminalColumns) {
    for (unsigned i = 0; i < terminalColumns; i++)
        PutChar(out, ' ');
    PutChar(out, '\r');
}

void PutTerminalScreen(const HostScreen& screen, bool colour, unsigned terminalColumns,
                       TextSink* out) {
    ScreenBlock block = PlanScreenBlock(screen, colour);
    if (terminalColumns > 0 && (block.rows > 0 || block.cursorRow > 0 || block.cursorColumn > 0))
        PutFreshLine(out, terminalColumns);
    CellText text;
    StartCellText(&text, ScreenHoldsHostText());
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
            PutCellText(&text, screen, column, row, out);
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

// The size from the terminal driver, which only a terminal has.
bool HostFindTerminal(uint16_t* columns, uint16_t* rows) {
    struct winsize size = {};
    if (ioctl(1, TIOCGWINSZ, &size) != 0)
        return false;
    *columns = size.ws_col;
    *rows = size.ws_row;
    const char* term = getenv("TERM");
    return term == nullptr || strcmp(term, "dumb") != 0;
}

uint16_t HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns, uint16_t) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(1));
    const char* noColour = getenv("NO_COLOR");
    // A terminal that tells no width is taken to be as wide as the screen.
    PutTerminalScreen(screen, noColour == nullptr || noColour[0] == 0,
                      terminalColumns > 0 ? terminalColumns : screen.columns, &out);
    FlushText(&out);
    return sink.result;
}

// The program's text is the host's own bytes, whatever the output is.
uint16_t HostWriteDosText(HostFile file, const void* buffer, uint32_t count, uint32_t* done) {
    return HostWrite(file, buffer, count, done);
}

// A pipe gets no bell character.
void HostRingBell() {
    if (isatty(1)) {
        ssize_t ignored = write(1, "\a", 1);
        (void)ignored;
    }
}
