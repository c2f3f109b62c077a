// Which program files are the system's: those under /usr, by the real path.
#include "platform/posix/systemprogram.h"

#include <gtest/gtest.h>

TEST(SystemProgram, EveryFileUnderUsrAndNothingElse) {
    struct Case {
        const char* path;
        bool system;
    } cases[] = {
        {"/usr/bin/rotline", true},
        {"/usr/local/bin/rotline", true},
        {"/usr/games/rotline", true},
        {"/usr/lib/x86_64-linux-gnu/rotline/rotline", true},
        // Names that only begin as /usr does.
        {"/usrlocal/rotline", false},
        {"/usr", false},
        {"/opt/usr/bin/rotline", false},
        {"/home/user/.local/bin/rotline", false},
        {"/home/user/usr/bin/rotline", false},
        {"/bin/rotline", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSystemProgramPath(c.path), c.system) << c.path;
}
