/*
 * Pins down how the emulated real-mode memory behaves through its peek, poke, copy and cell-store
 * calls: how segment and offset fold into one linear address, and how words, copies and cells wrap
 * at the end of a segment. SetUp zeroes the machine before each test, so a byte the test has not
 * written can be expected to read 0.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/testmachine.h"

class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
    }
};

TEST_F(MemoryTest, SegmentAndOffsetNameOneLinearAddress) {
    PokeByte(0xB800, 0x0010, 0x41);
    // 0xB800:0x0010 and 0xB801:0x0000 both come to linear 0xB8010.
    EXPECT_EQ(PeekByte(0xB801, 0x0000), 0x41);
    // Beyond the first megabyte the address wraps, as on a PC without A20.
    PokeByte(0xFFFF, 0x0010, 0x5A);
    EXPECT_EQ(PeekByte(0x0000, 0x0000), 0x5A);
}

TEST_F(MemoryTest, WordsAreLittleEndianAndWrapWithinTheirSegment) {
    PokeWord(0x2000, 0x1234, 0xBEEF);
    EXPECT_EQ(PeekByte(0x2000, 0x1234), 0xEF);
    EXPECT_EQ(PeekByte(0x2000, 0x1235), 0xBE);
    // The high byte goes to offset 0 of the same segment, not on to linear 0x30000.
    PokeWord(0x2000, 0xFFFF, 0x1122);
    EXPECT_EQ(PeekByte(0x2000, 0xFFFF), 0x22);
    EXPECT_EQ(PeekByte(0x2000, 0x0000), 0x11);
    EXPECT_EQ(PeekWord(0x2000, 0xFFFF), 0x1122);
}

TEST_F(MemoryTest, MoveFarCopiesFromTheLowestAddressUp) {
    for (uint16_t i = 0; i < 4; i++)
        PokeByte(0x3000, i, static_cast<uint8_t>(0x10 + i));
    // Overlapping upwards: an ascending copy repeats the first byte.
    MoveFar(0x3000, 1, 0x3000, 0, 3);
    // Each step reads the byte the step before it wrote, so 0x10 spreads over offsets 1 to 3; a
    // memmove would leave 10 10 11 12.
    for (uint16_t i = 0; i < 4; i++)
        EXPECT_EQ(PeekByte(0x3000, i), 0x10) << i;
    PokeByte(0x4000, 0xFFFF, 0xAA);
    PokeByte(0x4000, 0x0000, 0xBB);
    MoveFar(0x5000, 0x0010, 0x4000, 0xFFFF, 2);
    EXPECT_EQ(PeekWord(0x5000, 0x0010), 0xBBAA);
}

TEST_F(MemoryTest, StoreCellsPairsEachCharacterWithTheAttributeAndWraps) {
    const uint8_t text[] = {'a', 'b', 'c'};
    StoreCells(0xB800, 0x0100, text, 3, 0x1E);
    EXPECT_EQ(PeekWord(0xB800, 0x0100), 0x1E61);
    EXPECT_EQ(PeekWord(0xB800, 0x0104), 0x1E63);
    // Three cells take six bytes, 0x0100 to 0x0105, so this one must stay untouched.
    EXPECT_EQ(PeekByte(0xB800, 0x0106), 0);
    // The offset wraps within the segment, as a real-mode store does.
    StoreCells(0xB800, 0xFFFE, text, 2, 0x07);
    EXPECT_EQ(PeekWord(0xB800, 0xFFFE), 0x0761);
    EXPECT_EQ(PeekWord(0xB800, 0x0000), 0x0762);
    StoreCells(0xB800, 0x0200, text, 0, 0x07);
    EXPECT_EQ(PeekByte(0xB800, 0x0200), 0);
}

TEST_F(MemoryTest, ResetZeroesEveryByte) {
    PokeByte(0xB800, 0, 0x41);
    PokeByte(0x9FFF, 0xFFFF, 1);
    TestResetMachine();
    EXPECT_EQ(PeekByte(0xB800, 0), 0);
    EXPECT_EQ(PeekByte(0x9FFF, 0xFFFF), 0);
}
