/*
 * These tests check how OwnExecutablePath finds the program's path behind the closing double zero
 * of the environment strings. The first lets the simulated machine lay out the block; the others
 * write its bytes themselves with Put and read the result through Path.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/config.h"
#include "selfupdate/selfupdate.h"
#include "unit/selfupdate/environment_block.h"

namespace {

TEST_F(EnvironmentBlock, ThePathThatTheMachineRecordsBehindTheEnvironment) {
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::string recorded, found;
    };
    // The slash and the letters together make exactly kMaxExePath characters; one more must give
    // an empty path.
    const std::string longest = "/" + std::string(kMaxExePath - 1u, 'p');
    const Case cases[] = {
        {"behind some strings",
         {"PATH=/usr/bin", "RL=/data", "X="},
         "/opt/rotline",
         "/opt/rotline"},
        {"behind no strings at all", {}, "/opt/rotline", "/opt/rotline"},
        {"of the longest length", {"RL=/data"}, longest, longest},
        {"one character longer, which is no path", {"RL=/data"}, longest + "q", ""},
        {"none recorded", {"RL=/data"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.environment, c.recorded);
        EXPECT_EQ(Path(), c.found);
    }
}

TEST_F(EnvironmentBlock, TheCountIsNotExamined) {
    // The word after the double zero is 0x1234 here instead of 1.
    Put(0, std::string("A=1\0\0\x34\x12/bin/rotline\0", 20));
    EXPECT_EQ(Path(), "/bin/rotline");
}

// The closing double zero must lie within the block's first 32 KB, both bytes.
TEST_F(EnvironmentBlock, NoClosingStringWithinTheBlock) {
    Put(0, "A=" + std::string(kBlockMax - 2, 'x'));
    Put(kBlockMax, std::string("\0\0\x01\x00/far/away\0", 14));
    EXPECT_EQ(Path(), "");

    Put(kBlockMax - 1, std::string("\0\0\x01\x00/far/away\0", 14));
    EXPECT_EQ(Path(), "");

    // Both zeros now take the last two bytes, 0x7FFE and 0x7FFF. The path itself may lie beyond
    // the limit.
    Put(kBlockMax - 2, std::string("\0\0\x01\x00/at/the/end\0", 16));
    EXPECT_EQ(Path(), "/at/the/end");
}

} // namespace
