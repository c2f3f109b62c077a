#include "platform/pc/cp437.h"
#include "platform/win32/winhost.h"

namespace {

HANDLE Output() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

// One row at a time: older consoles take no more than 64 KiB in one call.
CHAR_INFO Row[256];

} // namespace

bool HostFindTerminal(uint16_t* columns, uint16_t* rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(Output(), &info))
        return false;
    *columns = static_cast<uint16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    *rows = static_cast<uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    return true;
}

// Into the buffer from the cursor's row down, like any command's output: the
// buffer scrolls first where the rows do not fit below the cursor. The PC
// attribute byte is the console's: the same bits for the same colours, and the
// blink bit is the bright background, as on a VGA with blinking off.
uint16_t HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns,
                        uint16_t terminalRows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(Output(), &info))
        return 0;
    uint16_t columns = screen.columns;
    if (columns > terminalColumns)
        columns = terminalColumns;
    if (columns > info.dwSize.X)
        columns = static_cast<uint16_t>(info.dwSize.X);
    if (columns > sizeof Row / sizeof Row[0])
        columns = sizeof Row / sizeof Row[0];
    uint16_t rows = screen.rows < terminalRows ? screen.rows : terminalRows;
    if (rows > info.dwSize.Y)
        rows = static_cast<uint16_t>(info.dwSize.Y);

    SHORT top = info.dwCursorPosition.Y;
    if (info.dwCursorPosition.X != 0)
        top++;
    // Line ends at the bottom of the buffer scroll it, as output would.
    DWORD written = 0;
    while (top + rows > info.dwSize.Y) {
        COORD last = {0, static_cast<SHORT>(info.dwSize.Y - 1)};
        SetConsoleCursorPosition(Output(), last);
        WriteConsoleW(Output(), L"\n", 1, &written, nullptr);
        top--;
    }
    for (uint16_t row = 0; row < rows; row++) {
        for (uint16_t column = 0; column < columns; column++) {
            const uint8_t* cell = screen.cells + (row * screen.columns + column) * 2;
            uint16_t unicode = kCp437ToUnicode[cell[0]];
            Row[column].Char.UnicodeChar = unicode == 0 ? L' ' : static_cast<wchar_t>(unicode);
            Row[column].Attributes = cell[1];
        }
        COORD size = {static_cast<SHORT>(columns), 1};
        COORD from = {0, 0};
        SMALL_RECT region = {0, static_cast<SHORT>(top + row), static_cast<SHORT>(columns - 1),
                             static_cast<SHORT>(top + row)};
        WriteConsoleOutputW(Output(), Row, size, from, &region);
    }
    COORD cursor = {0, static_cast<SHORT>(top + rows)};
    if (screen.cursorColumn < columns && screen.cursorRow < rows)
        cursor = {static_cast<SHORT>(screen.cursorColumn),
                  static_cast<SHORT>(top + screen.cursorRow)};
    if (cursor.Y >= info.dwSize.Y)
        cursor.Y = static_cast<SHORT>(info.dwSize.Y - 1);
    SetConsoleCursorPosition(Output(), cursor);
    return 0;
}

void HostRingBell() {
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(Output(), &mode))
        WriteConsoleW(Output(), L"\a", 1, &written, nullptr);
}
