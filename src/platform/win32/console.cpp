#include "platform/pc/cp437.h"
#include "platform/win32/winhost.h"

namespace {

HANDLE Output() {
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

// One row at a time: older consoles take no more than 64 KiB in one call.
CHAR_INFO Row[256];
constexpr uint16_t kRowMax = sizeof Row / sizeof Row[0];

const uint8_t* CellAt(const HostScreen& screen, unsigned column, unsigned row) {
    return screen.cells + (row * screen.columns + column) * 2;
}

// What a cell shows on the console: a character other than a blank, or a
// background of its own; the blink bit is the bright background here.
bool ShowsSomething(const HostScreen& screen, unsigned column, unsigned row) {
    const uint8_t* cell = CellAt(screen, column, row);
    return (cell[0] != 0x20 && cell[0] != 0x00) || (cell[1] & 0xF0) != 0;
}

unsigned DrawnWidth(const HostScreen& screen, unsigned columns, unsigned row) {
    unsigned width = columns;
    while (width > 0 && !ShowsSomething(screen, width - 1, row))
        width--;
    return width;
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

// The rows the screen uses go into the buffer from the cursor's line down, as
// any command's output would, and nothing else is touched: from the first row
// to the last that shows something, each as far as it shows something. The
// buffer scrolls first where they do not fit below the cursor. The PC
// attribute byte is the console's: the same bits for the same colours, and the
// blink bit is the bright background, as on a VGA with blinking off. The
// cursor stays where the program put it when that is below every row drawn;
// otherwise it goes to the start of the line below them, so that the prompt
// that follows never lands on a cell that shows something.
void HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns, uint16_t terminalRows) {
    HANDLE output = Output();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0)
        return;
    unsigned columns = screen.columns;
    if (columns > terminalColumns)
        columns = terminalColumns;
    if (columns > static_cast<unsigned>(info.dwSize.X))
        columns = static_cast<unsigned>(info.dwSize.X);
    if (columns > kRowMax)
        columns = kRowMax;
    unsigned rows = screen.rows < terminalRows ? screen.rows : terminalRows;
    if (rows > static_cast<unsigned>(info.dwSize.Y))
        rows = static_cast<unsigned>(info.dwSize.Y);

    unsigned blockRows = 0;
    for (unsigned row = 0; row < rows; row++)
        if (DrawnWidth(screen, columns, row) > 0)
            blockRows = row + 1;
    unsigned cursorColumn = 0, cursorRow = blockRows;
    if (screen.cursorColumn < columns && screen.cursorRow < rows && screen.cursorRow >= blockRows) {
        cursorColumn = screen.cursorColumn;
        cursorRow = screen.cursorRow;
    }
    // The cursor's line is one of the block's, the last where nothing follows.
    unsigned needed = cursorRow + 1;
    if (needed > static_cast<unsigned>(info.dwSize.Y)) {
        needed = static_cast<unsigned>(info.dwSize.Y);
        cursorRow = needed - 1;
    }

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
    for (unsigned row = 0; row < blockRows; row++) {
        unsigned width = DrawnWidth(screen, columns, row);
        if (width == 0)
            continue;
        for (unsigned column = 0; column < width; column++) {
            const uint8_t* cell = CellAt(screen, column, row);
            uint16_t unicode = kCp437ToUnicode[cell[0]];
            Row[column].Char.UnicodeChar = unicode == 0 ? L' ' : static_cast<wchar_t>(unicode);
            Row[column].Attributes = cell[1];
        }
        COORD size = {static_cast<SHORT>(width), 1};
        COORD from = {0, 0};
        SHORT at = static_cast<SHORT>(top + static_cast<int>(row));
        SMALL_RECT region = {0, at, static_cast<SHORT>(width - 1), at};
        WriteConsoleOutputW(output, Row, size, from, &region);
    }
    COORD cursor = {static_cast<SHORT>(cursorColumn),
                    static_cast<SHORT>(top + static_cast<int>(cursorRow))};
    SetConsoleCursorPosition(output, cursor);
}

void HostRingBell() {
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(Output(), &mode))
        WriteConsoleW(Output(), L"\a", 1, &written, nullptr);
}
