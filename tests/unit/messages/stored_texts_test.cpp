// The store as the core compiles it, read directly.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/lengths.h"
#include "stored_texts.inc"

namespace {

#define ROTLINE_LENGTH(name, length) length,
const std::vector<size_t> kLengths = {ROTLINE_MESSAGE_TABLE(ROTLINE_LENGTH)};
#undef ROTLINE_LENGTH

std::vector<std::string> StoredForms() {
    std::vector<std::string> forms;
    size_t at = 0;
    for (size_t length : kLengths) {
        forms.emplace_back(reinterpret_cast<const char*>(kStoredTexts) + at, length);
        at += length;
    }
    EXPECT_EQ(at, sizeof(kStoredTexts));
    return forms;
}

std::string Plain(size_t i) {
    ShortStr s = MessageText(static_cast<MessageId>(i));
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

// Every offset depends only on the position, so a common plain beginning is a
// common stored beginning, and the first differing character differs when stored.
TEST(StoredTexts, CommonBeginningsAreStoredAlike) {
    auto stored = StoredForms();
    int pairsWithCommonStart = 0;
    for (size_t a = 0; a < stored.size(); a++) {
        for (size_t b = a + 1; b < stored.size(); b++) {
            std::string pa = Plain(a), pb = Plain(b);
            size_t common = 0;
            while (common < pa.size() && common < pb.size() && pa[common] == pb[common])
                common++;
            if (common > 0)
                pairsWithCommonStart++;
            EXPECT_EQ(stored[a].substr(0, common), stored[b].substr(0, common)) << a << " " << b;
            if (common < pa.size() && common < pb.size()) {
                EXPECT_NE(stored[a][common], stored[b][common]) << a << " " << b;
            }
        }
    }
    // STORE.DAT and the help row that begins with it, among others.
    EXPECT_GT(pairsWithCommonStart, 0);
}

TEST(StoredTexts, NoTextIsStoredAsItReads) {
    auto stored = StoredForms();
    for (size_t i = 0; i < stored.size(); i++)
        EXPECT_NE(stored[i], Plain(i)) << i;
}

} // namespace
