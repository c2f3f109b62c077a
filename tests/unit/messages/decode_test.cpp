#include "messages/decode.h"

#include <gtest/gtest.h>

#include <vector>

#include "messages/textgen.h"

namespace {

std::vector<uint16_t> Offsets(size_t count) {
    TextGen gen;
    StartTextGen(&gen);
    std::vector<uint16_t> offsets;
    for (size_t i = 0; i < count; i++)
        offsets.push_back(DrawTextOffset(&gen));
    return offsets;
}

// A buffer whose first `count` positions decode to `plain`; 0xEE behind them.
std::vector<uint8_t> Encoded(uint8_t plain, size_t count) {
    std::vector<uint8_t> buffer(255, 0xEE);
    auto offsets = Offsets(count);
    for (size_t i = 0; i < count; i++)
        buffer[i] = static_cast<uint8_t>(plain + offsets[i]);
    return buffer;
}

TEST(DecodeText, CountZeroLeavesTheBufferAsItWas) {
    std::vector<uint8_t> buffer = Encoded('A', 255);
    std::vector<uint8_t> before = buffer;
    DecodeText(buffer.data(), 0);
    EXPECT_EQ(buffer, before);
}

TEST(DecodeText, DecodesExactlyTheLeadingPositions) {
    for (size_t count : {1u, 7u, 80u, 254u, 255u}) {
        std::vector<uint8_t> buffer = Encoded('A', count);
        DecodeText(buffer.data(), static_cast<uint8_t>(count));
        for (size_t i = 0; i < 255; i++)
            ASSERT_EQ(buffer[i], i < count ? 'A' : 0xEE) << "count " << count << " at " << i;
    }
}

// Each call starts the generator afresh: a decoded prefix, a second decode of
// the same bytes, and a decode after another one all agree.
TEST(DecodeText, EveryCallStartsFromTheSeed) {
    std::vector<uint8_t> full = Encoded('x', 255);
    std::vector<uint8_t> prefix = full;
    DecodeText(full.data(), 255);
    std::vector<uint8_t> other = Encoded('q', 30);
    DecodeText(other.data(), 30);
    DecodeText(prefix.data(), 12);
    for (size_t i = 0; i < 12; i++)
        EXPECT_EQ(prefix[i], full[i]);
}

TEST(DecodeText, OffsetsStayBelowTheBound) {
    for (uint16_t offset : Offsets(255))
        ASSERT_LT(offset, kOffsetBound);
}

TEST(DecodeTextDeathTest, AStoredByteBelowItsOffsetStopsWith201) {
    auto offsets = Offsets(255);
    size_t at = 0;
    while (offsets[at] == 0)
        at++;
    // A byte equal to its offset is plain code 0, still valid.
    std::vector<uint8_t> buffer = Encoded(0, at + 1);
    DecodeText(buffer.data(), static_cast<uint8_t>(at + 1));
    EXPECT_EQ(buffer[at], 0);

    buffer = Encoded(0, at + 1);
    buffer[at] = static_cast<uint8_t>(offsets[at] - 1);
    EXPECT_EXIT(DecodeText(buffer.data(), static_cast<uint8_t>(at + 1)),
                testing::ExitedWithCode(201), "");
}

} // namespace
