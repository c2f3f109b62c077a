/*
 * Checks MzConstantPosition against worked file positions, which all follow (header + segment -
 * psp) * 16 + offset - 256, and against the two 16-bit overflows that end the process with exit
 * code 215.
 */
#include "selfupdate/mzposition.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    uint16_t header, segment, offset, psp;
    int32_t position;
};

TEST(MzConstantPosition, HeaderBytesPlusDistanceIntoTheLoadImage) {
    const Case cases[] = {
        // 32 paragraphs of header, 300 bytes into the image, which starts 100h above the PSP.
        {"tiny model: the variable's segment is the PSP", 32, 0x1000, 0x100 + 300, 0x1000, 812},
        {"a data segment of its own", 32, 0x1010, 300, 0x1000, 812},
        {"the image's first byte", 2, 0x0800, 0x100, 0x0800, 32},
        {"the last offset of the segment", 32, 0x2000, 0xFFFF, 0x2000, 512 + 0xFFFF - 256},
        {"S + H exactly 65535", 0x10, 0xFFEF, 0, 0x0001, (0xFFFF - 1) * 16 - 256},
        {"S + H exactly P", 0x10, 0x0FF0, 0x200, 0x1000, 0x100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MzConstantPosition(c.header, c.segment, c.offset, c.psp), c.position) << c.what;
}

TEST(MzConstantPositionDeathTest, ACarryOutOfTheSumStopsWith215) {
    // 0x20 + 0xFFF0 is 0x10010, which needs a seventeenth bit.
    EXPECT_EXIT(MzConstantPosition(0x20, 0xFFF0, 0x100, 0x1000), ::testing::ExitedWithCode(215),
                "");
}

TEST(MzConstantPositionDeathTest, ABorrowInTheDifferenceStopsWith215) {
    // The sum 0x1010 fits in 16 bits but lies below the PSP's 0x2000, so only the subtraction can
    // fail here.
    EXPECT_EXIT(MzConstantPosition(0x10, 0x1000, 0x100, 0x2000), ::testing::ExitedWithCode(215),
                "");
}

} // namespace
