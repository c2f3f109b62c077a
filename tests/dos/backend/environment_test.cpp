// The DOS backend's environment lookup, on the host: the block DOS made for
// the program, at the segment in PSP offset 2Ch, stood in for by bytes here.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"

namespace {

constexpr uint16_t kPsp = 0x1000;
constexpr uint16_t kBlock = 0x0800;
std::string Block;

} // namespace

uint16_t PspSegment() {
    return kPsp;
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    if (segment != kBlock)
        ADD_FAILURE() << "a byte of segment " << segment << " read";
    return offset < Block.size() ? static_cast<uint8_t>(Block[offset]) : 0xEE;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    EXPECT_EQ(segment, kPsp);
    EXPECT_EQ(offset, kPspEnvironmentSegment);
    return kBlock;
}

namespace {

std::string Lookup(const std::string& block, const std::string& key, uint8_t room = 255) {
    Block = block;
    uint8_t value[255];
    uint32_t length = FindEnvironmentValue(reinterpret_cast<const uint8_t*>(key.data()),
                                           static_cast<uint8_t>(key.size()), value, room);
    return std::string(reinterpret_cast<const char*>(value), length < room ? length : room);
}

TEST(FindEnvironmentValue, TheFirstEntryThatBeginsWithTheKeyGivesTheRest) {
    const std::string z(1, '\0');
    const std::string tail = z + z + "\x01" + z + "C:\\ROTLINE.EXE" + z;
    EXPECT_EQ(Lookup("PATH=C:\\" + z + "RL=C:\\DATA" + z + "RL=D:\\" + tail, "RL="), "C:\\DATA");
    EXPECT_EQ(Lookup("RLX=1" + z + "XRL=2" + z + "rl=3" + z + "RL" + tail, "RL="), "");
    EXPECT_EQ(Lookup("RL=" + z + "RL=C:\\" + tail, "RL="), "");
    // The empty string closes the list: the program's path behind it is no entry.
    EXPECT_EQ(Lookup(z + "RL=C:\\" + z + z, "RL="), "");
    EXPECT_EQ(Lookup("RL=" + std::string(300, 'v') + tail, "RL="), std::string(255, 'v'));
    EXPECT_EQ(Lookup("RL=C:\\DATA" + tail, "RL=", 4), "C:\\D");
}

TEST(FindEnvironmentValue, NothingBeyondTheLargestBlockIsRead) {
    const std::string z(1, '\0');
    // Room for "RL=" and four characters of its value.
    std::string filler = "F=" + std::string(kEnvironmentBlockMax - 10, 'f') + z;
    // An entry running into the end of the block ends there.
    EXPECT_EQ(Lookup(filler + "RL=C:\\DATA\\MORE", "RL="), "C:\\D");
    EXPECT_EQ(Lookup(filler + "XX=1" + z + "RL=C:\\" + z + z, "RL="), "");
}

} // namespace
