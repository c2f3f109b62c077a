#include <gtest/gtest.h>

#include <string>

#include "platform/config.h"
#include "selfupdate/selfupdate.h"
#include "unit/selfupdate/environment_block.h"

namespace {

TEST_F(EnvironmentBlock, ThePathBehindTheStringsAndTheirCount) {
    Lay({"PATH=/usr/bin", "RL=/data", "X="}, std::string("/opt/app/rotline\0", 17));
    EXPECT_EQ(Path(), "/opt/app/rotline");
}

TEST_F(EnvironmentBlock, TheCountIsNotExamined) {
    Put(0, std::string("A=1\0\0\x34\x12/bin/rotline\0", 20));
    EXPECT_EQ(Path(), "/bin/rotline");
}

TEST_F(EnvironmentBlock, APathOfTheLongestLengthAndOneLonger) {
    std::string longest(kMaxExePath, 'p');
    Lay({"A=1"}, longest + '\0');
    EXPECT_EQ(Path(), longest);
    Lay({"A=1"}, longest + "q" + '\0');
    EXPECT_EQ(Path(), "");
}

TEST_F(EnvironmentBlock, AnEmptyPath) {
    Lay({"A=1"}, std::string("\0/not/this", 10));
    EXPECT_EQ(Path(), "");
}

// The closing double zero must lie within the block's first 32 KB, both bytes.
TEST_F(EnvironmentBlock, NoClosingStringWithinTheBlock) {
    Put(0, "A=" + std::string(kBlockMax - 2, 'x'));
    Put(kBlockMax, std::string("\0\0\x01\x00/far/away\0", 14));
    EXPECT_EQ(Path(), "");

    Put(kBlockMax - 1, std::string("\0\0\x01\x00/far/away\0", 14));
    EXPECT_EQ(Path(), "");

    Put(kBlockMax - 2, std::string("\0\0\x01\x00/at/the/end\0", 16));
    EXPECT_EQ(Path(), "/at/the/end");
}

} // namespace
