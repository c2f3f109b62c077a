#include "driver/rotate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ShortStr Str(const std::string& s) {
    ShortStr r{};
    r.len = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); i++)
        r.ch[i] = static_cast<uint8_t>(s[i]);
    return r;
}

TEST(IsSkippedLine, OnlyEmptySemicolonAndBlankLinesAreSkipped) {
    struct Case {
        std::string line;
        bool skipped;
    };
    const Case cases[] = {
        {"", true},      {";comment", true},
        {";", true},     {" indented", true},
        {" ", true},     {"alpha", false},
        {"\tab", false}, {"a;b", false},
        {"\x1a", false}, {std::string(1, '\0'), false},
        {"\xff", false}, {"# hash", false},
    };
    for (const auto& c : cases) {
        ShortStr line = Str(c.line);
        EXPECT_EQ(IsSkippedLine(&line), c.skipped) << c.line;
    }
}

} // namespace
