/*
 * Checks the two blocks a started program finds in memory: the environment, reached through the
 * segment word at 0x2C of the PSP, and the command tail at 0x80. Each test calls TestStartProgram
 * with arguments, environment entries and a path, then reads the result back byte by byte. The
 * helpers look the segments up in the current PSP, so they give the new program's blocks only when
 * called after the start.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/testmachine.h"

namespace {

// Takes an explicit count because the blocks hold NULs inside them; the offset is cut to 16 bits,
// so a read past 0xFFFF goes on at offset 0 of the segment.
std::string FarString(uint16_t segment, uint16_t offset, uint16_t count) {
    std::string s;
    for (uint16_t i = 0; i < count; i++)
        s += static_cast<char>(PeekByte(segment, static_cast<uint16_t>(offset + i)));
    return s;
}

// The carriage return stands right behind the text and is not part of the length byte. This holds
// only for tails of up to 126 characters: a length of 127 would put the check at 0x100.
std::string CommandTail() {
    uint8_t length = PeekByte(PspSegment(), 0x80);
    EXPECT_EQ(PeekByte(PspSegment(), static_cast<uint16_t>(0x81 + length)), 0x0D);
    return FarString(PspSegment(), 0x81, length);
}

uint16_t EnvironmentSegment() {
    return PeekWord(PspSegment(), 0x2C);
}

class ProgramBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
    }
    void TearDown() override {
        TestResetMachine();
    }
};

} // namespace

TEST_F(ProgramBlocksTest, TheEnvironmentHoldsTheVariablesTheCountAndThePath) {
    TestStartProgram({}, {"ROTLINE_DIR=/data/here", "lower=case kept", "EMPTY="}, "");
    // The explicit 47 keeps the inner NULs, where a plain C string would end at the first: 23 + 16
    // + 7 bytes of entries and the closing NUL. The count word and the empty path's own NUL
    // follow.
    std::string expected = std::string("ROTLINE_DIR=/data/here\0lower=case kept\0EMPTY=\0\0", 47) +
                           std::string("\x01\x00", 2) + std::string("\0", 1);
    EXPECT_EQ(FarString(EnvironmentSegment(), 0, static_cast<uint16_t>(expected.size())), expected);
}

TEST_F(ProgramBlocksTest, ThePathFollowsTheCountBehindTheClosingEmptyString) {
    TestStartProgram({}, {"A=1"}, "/usr/local/bin/rotline");
    EXPECT_EQ(FarString(EnvironmentSegment(), 0, 6), std::string("A=1\0\0\x01", 6));
    EXPECT_EQ(PeekByte(EnvironmentSegment(), 6), 0);
    EXPECT_EQ(FarString(EnvironmentSegment(), 7, 23), std::string("/usr/local/bin/rotline\0", 23));
}

TEST_F(ProgramBlocksTest, AnEmptyEnvironmentStillEndsInTwoZeroBytes) {
    TestStartProgram({}, {}, "/bin/x");
    EXPECT_EQ(FarString(EnvironmentSegment(), 0, 11), std::string("\0\0\x01\0/bin/x\0", 11));
}

TEST_F(ProgramBlocksTest, EntriesThatDoNotFitInThirtyTwoKilobytesAreLeftOutWhole) {
    std::string path = "/opt/" + std::string(100, 'p');
    std::string big = "BIG=" + std::string(20000, 'b');
    std::string second = "SECOND=" + std::string(20000, 's');
    // With their NULs the two large entries need 20005 and 20008 bytes, so the second cannot join
    // the first. Leaving it out must not stop the scan: SMALL=1 comes later and still goes in.
    TestStartProgram({}, {big, second, "SMALL=1"}, path);
    uint16_t env = EnvironmentSegment();
    EXPECT_EQ(FarString(env, 0, static_cast<uint16_t>(big.size() + 1)), big + '\0');
    uint16_t at = static_cast<uint16_t>(big.size() + 1);
    EXPECT_EQ(FarString(env, at, 9), std::string("SMALL=1\0\0", 9));
    at = static_cast<uint16_t>(at + 9);
    EXPECT_EQ(PeekWord(env, at), 1);
    EXPECT_EQ(FarString(env, static_cast<uint16_t>(at + 2), static_cast<uint16_t>(path.size() + 1)),
              path + '\0');
    // Exactly full still fits.
    std::string exact = "X=" + std::string(0x8000 - 4 - 8 - 3, 'x');
    TestStartProgram({}, {exact}, "/a/b/c");
    // env was read after the earlier start, so this relies on the new environment being placed at
    // the same segment.
    EXPECT_EQ(PeekByte(env, 0), 'X');
    // The 4 skips the entry's NUL, the closing NUL and the two-byte count.
    EXPECT_EQ(FarString(env, static_cast<uint16_t>(exact.size() + 4), 7),
              "/a/b/c" + std::string(1, '\0'));
}

TEST_F(ProgramBlocksTest, TheCommandTailIsTheArgumentsJoinedBySingleBlanks) {
    TestStartProgram({}, {}, "");
    EXPECT_EQ(CommandTail(), "");
    TestStartProgram({"12"}, {}, "");
    EXPECT_EQ(CommandTail(), "12");
    // The empty last argument still gets its separator, hence the trailing blank.
    TestStartProgram({"3", "two words", ""}, {}, "");
    EXPECT_EQ(CommandTail(), "3 two words ");
    // Tabs, control and 8-bit bytes pass as they are, for the parser to judge.
    TestStartProgram({"\t \t12", "3\x01word", "\xff"}, {}, "");
    EXPECT_EQ(CommandTail(), "\t \t12 3\x01word \xff");
}

TEST_F(ProgramBlocksTest, ATailLongerThanDosKeepsIsMarkedNotCut) {
    std::string first(100, '1');
    TestStartProgram({first, std::string(25, '2')}, {}, "");
    EXPECT_EQ(CommandTail(), first + " " + std::string(25, '2')) << "126 fit";
    // 100 digits, a blank and 26 more make 127, the first length that is too long; 70000 is beyond
    // what a 16-bit length holds.
    for (size_t second : {26, 50, 70000}) {
        SCOPED_TRACE(second);
        TestStartProgram({first, std::string(second, '2')}, {}, "");
        EXPECT_EQ(PeekByte(PspSegment(), 0x80), 127);
        EXPECT_EQ(FarString(PspSegment(), 0x81, 126), first + " " + std::string(25, '2'));
        // 0x81 + 126 is 0xFF, so the carriage return takes the last byte of the 256-byte PSP.
        EXPECT_EQ(PeekByte(PspSegment(), 0xFF), 0x0D);
    }
}
