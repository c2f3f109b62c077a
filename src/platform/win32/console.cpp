#include "platform/hosted/cp437.h"
#include "platform/hosted/screenblock.h"
#include "platform/hosted/screentext.h"
#include "platform/win32/winhost.h"

namespace {

HANDLE Output() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

// One row at a time: older consoles take no more than 64 KiB in one call.
CHAR_INFO Row[256];
constexpr unsigned kRowMax = sizeof Row / sizeof Row[0];

unsigned AtMost(unsigned value, unsigned limit) {
    return value < limit ? value : limit;
}

// What a cell's byte shows in this console. Where the screen holds the host's
// text (screentext.h), a byte above 7Fh came from the host's narrow text (RL's
// value), which is in the OEM code page, and shows as that code page has it.
// Control codes show their PC glyphs, as the console's own fonts draw them.
wchar_t Glyphs[256];

void FindGlyphs() {
    for (unsigned ch = 0; ch < 256; ch++) {
        uint16_t unicode = kCp437ToUnicode[ch];
        Glyphs[ch] = unicode == 0 ? L' ' : static_cast<wchar_t>(unicode);
        char byte = static_cast<char>(ch);
        wchar_t wide = 0;
        // A lead byte of a double-byte code page is no character alone: the
        // PC's glyph stays.
        if (ch >= 0x80 && ScreenHoldsHostText() &&
            MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1)
            Glyphs[ch] = wide;
    }
}

// The next line of the buffer; on its last line, the buffer scrolls up one
// line, as a line feed there scrolls it, and the line stays the last.
void NextLine(HANDLE output, int bufferRows, int* line) {
    if (*line + 1 < bufferRows) {
        (*line)++;
        return;
    }
    COORD last = {0, static_cast<SHORT>(bufferRows - 1)};
    SetConsoleCursorPosition(output, last);
    DWORD written = 0;
    WriteConsoleW(output, L"\n", 1, &written, nullptr);
}

} // namespace

bool HostFindTerminal(uint16_t* columns, uint16_t* rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(Output(), &info))
        return false;
    *columns = static_cast<uint16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    *rows = static_cast<uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    return true;
}

// The screen's block of rows (screenblock.h) goes into the buffer from the
// cursor's line down, or from a fresh line below it where the cursor is not at
// column 0, as any command's output would, and nothing else is touched: row
// after row, the buffer scrolling where a row comes below its last line, so
// that a window or buffer shorter than the screen loses no row. The PC
// attribute byte is the console's: the same bits for the same colours. Blink
// is not shown, as on a terminal: a console would take the bit for a bright
// background.
uint16_t HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns, uint16_t) {
    HANDLE output = Output();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0)
        return DosResultFromWindows(GetLastError());
    ScreenBlock block = PlanScreenBlock(screen, true);
    if (block.rows == 0 && block.cursorRow == 0 && block.cursorColumn == 0)
        return 0;
    FindGlyphs();
    int bufferRows = info.dwSize.Y;
    unsigned columns =
        AtMost(AtMost(AtMost(terminalColumns, static_cast<unsigned>(info.dwSize.X)), kRowMax),
               screen.columns);
    if (block.cursorColumn >= columns)
        block.cursorColumn = 0;
    int line = info.dwCursorPosition.Y;
    if (info.dwCursorPosition.X != 0)
        NextLine(output, bufferRows, &line);
    // The cursor's row is the block's last line: the rows drawn are above it
    // or on it.
    for (unsigned row = 0; row <= block.cursorRow; row++) {
        if (row > 0)
            NextLine(output, bufferRows, &line);
        unsigned width = row < block.rows ? AtMost(DrawnWidth(screen, row, true), columns) : 0;
        if (width == 0)
            continue;
        for (unsigned column = 0; column < width; column++) {
            Row[column].Char.UnicodeChar = Glyphs[ScreenChar(screen, column, row)];
            Row[column].Attributes = ScreenAttr(screen, column, row) & 0x7F;
        }
        COORD size = {static_cast<SHORT>(width), 1};
        COORD from = {0, 0};
        SMALL_RECT region = {0, static_cast<SHORT>(line), static_cast<SHORT>(width - 1),
                             static_cast<SHORT>(line)};
        if (!WriteConsoleOutputW(output, Row, size, from, &region))
            return DosResultFromWindows(GetLastError());
    }
    COORD cursor = {static_cast<SHORT>(block.cursorColumn), static_cast<SHORT>(line)};
    SetConsoleCursorPosition(output, cursor);
    return 0;
}

void HostRingBell() {
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(Output(), &mode))
        WriteConsoleW(Output(), L"\a", 1, &written, nullptr);
}
