/*
 * Checks that one line of a process's memory map list yields the path, device and inode of the
 * file mapped at an address, and that looking up an address of the running test finds its own
 * executable. The first test feeds made-up lines to the parser, so it needs no real mapping; the
 * second compares the lookup with what stat reports.
 */
#include "platform/posix/procmaps.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>

namespace {

struct Case {
    const char* what;
    std::string line;
    uintptr_t address;
    bool found;
    std::string path;
};

TEST(ParseMapsLine, TheFileMappedAtAnAddress) {
    // The end address is exclusive: 55c989202fff still matches and 55c989203000 does not. The
    // device is in hexadecimal, the inode in decimal.
    const std::string fields = "55c989201000-55c989203000 r--p 00001000 fe:01 247134";
    const std::string pad(26, ' ');
    const Case cases[] = {
        {"a file", fields + pad + "/usr/bin/rotline", 0x55c989201000, true, "/usr/bin/rotline"},
        {"the range's last byte", fields + pad + "/a", 0x55c989202fff, true, "/a"},
        {"just past the range", fields + pad + "/a", 0x55c989203000, false, ""},
        {"blanks and a backslash in the name", fields + pad + "/x y/a\\b  c", 0x55c989201000, true,
         "/x y/a\\b  c"},
        {"a line feed, as the list writes it", fields + pad + "/a\\012b", 0x55c989201000, true,
         "/a\\012b"},
        {"a file no longer linked", fields + pad + "/a (deleted)", 0x55c989201000, true,
         "/a (deleted)"},
        {"no file", fields, 0x55c989201000, false, ""},
        {"not a file", fields + pad + "[heap]", 0x55c989201000, false, ""},
        {"a field missing", "55c989201000-55c989203000 r--p 00001000 247134" + pad + "/a",
         0x55c989201000, false, ""},
        {"a name too long for a path", fields + " /" + std::string(PATH_MAX, 'p'), 0x55c989201000,
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MappedFile file = {};
        EXPECT_EQ(ParseMapsLine(c.line.data(), c.line.size(), c.address, &file), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(file.path, file.length), c.path);
            EXPECT_EQ(file.device, makedev(0xfe, 0x01));
            EXPECT_EQ(file.inode, 247134u);
        }
    }
}

TEST(FindMappedFile, TheCodeOfThisTestLiesInItsOwnFile) {
    MappedFile file = {};
    // Static storage puts the constant in the executable's mapping; an automatic variable would
    // lie on the stack, which no file backs.
    static const int kHere = 1;
    ASSERT_TRUE(FindMappedFile(reinterpret_cast<uintptr_t>(&kHere), &file));
    struct stat st = {};
    ASSERT_EQ(stat("/proc/self/exe", &st), 0);
    EXPECT_EQ(file.device, st.st_dev);
    EXPECT_EQ(file.inode, st.st_ino);
}

} // namespace
