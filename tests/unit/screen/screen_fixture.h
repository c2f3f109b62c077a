// A text screen of a chosen shape in the hosted backend's video memory, with
// every byte of the segment marked so that a stray store shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "screen/direct.h"
#include "screen/geometry.h"
#include "support/shortstr_text.h"
#include "support/testmachine.h"

inline constexpr uint8_t kMark = 0xEE;

class ScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        UseGeometry(80, 25);
    }

    // Geometry set straight, as InitScreen would leave it, over a marked segment.
    void UseGeometry(uint8_t columns, uint8_t rows, uint16_t segment = 0xB800) {
        ScreenGeometry.Columns = columns;
        ScreenGeometry.Rows = rows;
        ScreenGeometry.VideoSegment = segment;
        ScreenGeometry.RowBytes = static_cast<uint16_t>(columns * 2);
        TextAttr = 0x07;
        for (uint32_t offset = 0; offset <= 0xFFFF; offset++)
            PokeByte(segment, static_cast<uint16_t>(offset), kMark);
    }

    uint16_t Offset(int column, int row) const {
        return static_cast<uint16_t>((row * ScreenGeometry.Columns + column) * 2);
    }
    uint8_t Char(int column, int row) const {
        return PeekByte(ScreenGeometry.VideoSegment, Offset(column, row));
    }
    uint8_t Attr(int column, int row) const {
        return PeekByte(ScreenGeometry.VideoSegment,
                        static_cast<uint16_t>(Offset(column, row) + 1));
    }
    // The characters of `count` cells from (column, row) on, following on across rows.
    std::string Text(int column, int row, int count) const {
        std::string s;
        for (int i = 0; i < count; i++)
            s += static_cast<char>(PeekByte(ScreenGeometry.VideoSegment,
                                            static_cast<uint16_t>(Offset(column, row) + 2 * i)));
        return s;
    }
    void PutText(int column, int row, const std::string& text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); i++) {
            uint16_t at = static_cast<uint16_t>(Offset(column, row) + 2 * i);
            PokeByte(ScreenGeometry.VideoSegment, at, static_cast<uint8_t>(text[i]));
            PokeByte(ScreenGeometry.VideoSegment, static_cast<uint16_t>(at + 1), attribute);
        }
    }
    std::vector<uint8_t> Segment() const {
        std::vector<uint8_t> bytes(0x10000);
        for (uint32_t offset = 0; offset <= 0xFFFF; offset++)
            bytes[offset] = PeekByte(ScreenGeometry.VideoSegment, static_cast<uint16_t>(offset));
        return bytes;
    }
    // The first offset at or after `from` that no longer holds the mark, or -1.
    long FirstStoreFrom(uint32_t from) const {
        for (uint32_t offset = from; offset <= 0xFFFF; offset++)
            if (PeekByte(ScreenGeometry.VideoSegment, static_cast<uint16_t>(offset)) != kMark)
                return static_cast<long>(offset);
        return -1;
    }
    // The BIOS cursor of page 0.
    static void ReadCursor(int* column, int* row) {
        VideoRegs regs = {0x0300, 0x0000, 0, 0};
        CallVideoBios(&regs);
        *column = regs.dx & 0xFF;
        *row = regs.dx >> 8;
    }
};

// The run-time's report goes to standard output; a death test reads standard error.
#define EXPECT_RUN_ERROR(statement, code)                                                          \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            dup2(2, 1);                                                                            \
            statement;                                                                             \
        },                                                                                         \
        testing::ExitedWithCode(code), "Runtime error " #code " at ")
