/*
 * Checks that the first byte alone decides whether a list line is skipped, with an empty line
 * skipped too.
 */
#include "driver/rotate.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shortstr_text.h"

namespace {

TEST(IsSkippedLine, OnlyEmptySemicolonAndBlankLinesAreSkipped) {
    struct Case {
        std::string line;
        bool skipped;
    };
    // A semicolon further in, as in "a;b", does not count, nor does a leading tab; a line holding
    // one zero byte is not empty.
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
