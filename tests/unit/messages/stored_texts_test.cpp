// The store as the core compiles it, read directly.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/lengths.h"
#include "stored_texts.inc"

namespace {

// Keeps only the lengths, in table order, which is the order the texts lie in the store.
#define ROTLINE_LENGTH(name, length) length,
const std::vector<size_t> kLengths = {ROTLINE_MESSAGE_TABLE(ROTLINE_LENGTH)};
#undef ROTLINE_LENGTH

// Cuts the store into its entries: they lie end to end with no separators, so each starts where
// the lengths before it add up to.
std::vector<std::string> StoredForms() {
    std::vector<std::string> forms;
    size_t at = 0;
    for (size_t length : kLengths) {
        forms.emplace_back(reinterpret_cast<const char*>(kStoredTexts) + at, length);
        at += length;
    }
    // Lengths that do not add up to the whole array would mean every cut after the mismatch is
    // off.
    EXPECT_EQ(at, sizeof(kStoredTexts));
    return forms;
}

std::string Plain(size_t i) {
    ShortStr s = MessageText(static_cast<MessageId>(i));
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

TEST(StoredTexts, NoTextIsStoredAsItReads) {
    auto stored = StoredForms();
    for (size_t i = 0; i < stored.size(); i++)
        EXPECT_NE(stored[i], Plain(i)) << i;
}

} // namespace
