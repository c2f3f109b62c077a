/*
 * Puts strings, single characters and one counted block into a TextSink and checks that its
 * callback receives the same bytes in the same order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/hosted/textsink.h"

namespace {

void Append(void* context, const char* bytes, size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
}

} // namespace

TEST(TextSinkTest, EverythingPutIsHandedOnInOrderAcrossFullBlocks) {
    std::string expected, got;
    TextSink sink;
    StartTextSink(&sink, Append, &got);
    for (size_t i = 0; expected.size() < 3 * sizeof sink.bytes + 17; i++) {
        std::string piece(i % 300, static_cast<char>('a' + i % 26));
        expected += piece + '\n';
        PutText(&sink, piece.c_str());
        PutChar(&sink, '\n');
    }
    std::string block(sizeof sink.bytes, 'z');
    PutText(&sink, block.data(), block.size());
    expected += block;
    FlushText(&sink);
    EXPECT_TRUE(got == expected);
    // Nothing was put since the last flush, so this one must not hand on any byte a second time.
    FlushText(&sink);
    EXPECT_EQ(got.size(), expected.size());
}
