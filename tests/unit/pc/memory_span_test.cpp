#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/pc/memory.h"

TEST(MemorySpan, OnlyBytesThatNeitherWrapAreOnePiece) {
    struct Case {
        uint16_t segment, offset;
        uint32_t count;
        bool onePiece;
    };
    const Case cases[] = {
        {0xB800, 0x0000, 0x10000, true}, // a whole segment
        {0x0800, 0x0000, 0x8000, true},   {0x2000, 0xFFFF, 1, true},
        {0x2000, 0xFFFF, 2, false},       // the offset wraps within the segment
        {0xF000, 0x0000, 0x10000, true},  // up to the end of the first megabyte
        {0xF001, 0x0000, 0x10000, false}, // beyond it the linear address wraps
        {0x1000, 0x0000, 0, false},
    };
    for (const Case& c : cases) {
        uint8_t* span = RealSpan(c.segment, c.offset, c.count);
        EXPECT_EQ(span != nullptr, c.onePiece) << std::hex << c.segment << ":" << c.offset;
        if (span != nullptr) {
            EXPECT_EQ(span, RealByte(c.segment, c.offset));
            EXPECT_EQ(span + c.count - 1,
                      RealByte(c.segment, static_cast<uint16_t>(c.offset + c.count - 1)));
        }
    }
}
