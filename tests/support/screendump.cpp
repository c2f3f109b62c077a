/*
 * Turns the raw bytes of a dump into a ScreenDump, checking the header's length before it reads
 * the sizes and the cells' length before it copies them.
 */
#include "support/screendump.h"

#include <stdexcept>

std::string ScreenDump::Row(int row) const {
    std::string s;
    for (int c = 0; c < columns; c++)
        s += static_cast<char>(Char(c, row));
    return s;
}

ScreenDump ParseScreenDump(const std::string& bytes) {
    if (bytes.size() < 6)
        throw std::runtime_error("screen dump too short");
    ScreenDump d;
    auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    d.columns = b(0);
    d.rows = b(1);
    d.cursorColumn = b(2);
    d.cursorRow = b(3);
    d.segment = static_cast<uint16_t>(b(4) | (b(5) << 8));
    // An 80 x 25 screen needs 4000 cell bytes, 4006 with the header; bytes beyond that are
    // ignored.
    size_t n = static_cast<size_t>(d.columns) * static_cast<size_t>(d.rows) * 2;
    if (bytes.size() < 6 + n)
        throw std::runtime_error("screen dump cut short");
    d.cells.assign(bytes.begin() + 6, bytes.begin() + 6 + static_cast<long>(n));
    return d;
}
