#include "platform/hosted/cp437.h"
#include "platform/hosted/screenblock.h"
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
// cursor's line down, as any command's output would, and nothing else is
// touched; the buffer scrolls first where the block and the cursor's line do
// not fit below the cursor. The PC attribute byte is the console's: the same
// bits for the same colours. Blink is not shown, as on a terminal: a console
// would take the bit for a bright background.
uint16_t HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns, uint16_t terminalRows) {
    HANDLE output = Output();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0)
        return DosResultFromWindows(GetLastError());
    unsigned bufferRows = static_cast<unsigned>(info.dwSize.Y);
    unsigned columns =
        AtMost(AtMost(AtMost(terminalColumns, static_cast<unsigned>(info.dwSize.X)), kRowMax),
               screen.columns);
    HostScreen shown = screen;
    shown.rows = static_cast<uint16_t>(AtMost(AtMost(screen.rows, terminalRows), bufferRows));
    ScreenBlock block = PlanScreenBlock(shown, true);
    if (block.cursorColumn >= columns)
        block.cursorColumn = 0;
    // The cursor's line is one of the block's, the last where nothing follows.
    if (block.cursorRow >= bufferRows)
        block.cursorRow = bufferRows - 1;
    unsigned needed = block.cursorRow + 1;

    int top = info.dwCursorPosition.Y;
    if (info.dwCursorPosition.X != 0)
        top++;
    int overflow = top + static_cast<int>(needed) - info.dwSize.Y;
    if (overflow > 0) {
        // Line feeds on the bottom line scroll the buffer, as output would.
        COORD last = {0, static_cast<SHORT>(info.dwSize.Y - 1)};
        SetConsoleCursorPosition(output, last);
        DWORD written = 0;
        for (int i = 0; i < overflow; i++)
            WriteConsoleW(output, L"\n", 1, &written, nullptr);
        top -= overflow;
    }
    for (unsigned row = 0; row < block.rows; row++) {
        unsigned width = AtMost(DrawnWidth(shown, row, true), columns);
        if (width == 0)
            continue;
        for (unsigned column = 0; column < width; column++) {
            uint16_t unicode = kCp437ToUnicode[ScreenChar(shown, column, row)];
            Row[column].Char.UnicodeChar = unicode == 0 ? L' ' : static_cast<wchar_t>(unicode);
            Row[column].Attributes = ScreenAttr(shown, column, row) & 0x7F;
        }
        COORD size = {static_cast<SHORT>(width), 1};
        COORD from = {0, 0};
        SHORT at = static_cast<SHORT>(top + static_cast<int>(row));
        SMALL_RECT region = {0, at, static_cast<SHORT>(width - 1), at};
        if (!WriteConsoleOutputW(output, Row, size, from, &region))
            return DosResultFromWindows(GetLastError());
    }
    COORD cursor = {static_cast<SHORT>(block.cursorColumn),
                    static_cast<SHORT>(top + static_cast<int>(block.cursorRow))};
    SetConsoleCursorPosition(output, cursor);
    return 0;
}

// A console handle on both: a process has one console.
bool HostOutputAndErrorOnOneTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(Output(), &mode) && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

void HostRingBell() {
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(Output(), &mode))
        WriteConsoleW(Output(), L"\a", 1, &written, nullptr);
}
