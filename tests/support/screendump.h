// The screen as a program left it, saved by the test build of rotline (the
// ROTLINE_SCREEN_DUMP hook) and by the DOS suite's screen saver, in one format:
//   byte 0 columns, byte 1 rows, byte 2 cursor column, byte 3 cursor row,
//   bytes 4-5 video segment (little-endian), then columns x rows cells of
//   two bytes each (character, attribute) from offset 0 of that segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenDump {
    int columns = 0, rows = 0, cursorColumn = 0, cursorRow = 0;
    uint16_t segment = 0;
    std::vector<uint8_t> cells; // character, attribute, ...

    uint8_t Char(int column, int row) const {
        return cells[2 * (row * columns + column)];
    }
    uint8_t Attr(int column, int row) const {
        return cells[2 * (row * columns + column) + 1];
    }
    // The characters of one row, trailing blanks kept.
    std::string Row(int row) const;
};

// Throws when the bytes are not a whole dump.
ScreenDump ParseScreenDump(const std::string& bytes);
