/*
 * Tests how HostFindPath turns a DOS path into one that exists on the host. Both kinds of slash
 * separate directories, directory names must match exactly, and only the last name is matched
 * without regard to case. The result code tells a missing file (2) from an unusable directory or
 * an overlong path (3). Each test works on the same small tree in a scratch directory, mostly
 * through Map, which checks the code and returns the path found.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "platform/posix/dospath.h"
#include "support/scratch.h"

namespace {

class DosPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("Data/Sub"));
        WriteWholeFile(dir.file("Data/Target.DAT"), "x");
        WriteWholeFile(dir.file("Data/Sub/a very long file name.text"), "x");
        // These three differ in case alone, which takes a host file system that tells case apart;
        // elsewhere they would be one file.
        WriteWholeFile(dir.file("Data/twin"), "x");
        WriteWholeFile(dir.file("Data/TWIN"), "x");
        WriteWholeFile(dir.file("Data/Twin"), "x");
    }
    // The code is checked here, so a call that expects a failure can drop the returned text. The
    // path is taken by its length, not up to a NUL.
    std::string Map(const std::string& dosPath, uint16_t expected = 0) {
        HostPath host;
        HostFileInfo info;
        uint16_t result = HostFindPath(dosPath.c_str(), &host, &info);
        EXPECT_EQ(result, expected) << dosPath;
        return result == 0 ? std::string(host.text, host.length) : "(unchanged)";
    }
    ScratchDir dir;
};

} // namespace

TEST_F(DosPathTest, BackslashesSeparateDirectories) {
    EXPECT_EQ(Map(dir.path() + "\\Data\\Target.DAT"), dir.file("Data/Target.DAT"));
    EXPECT_EQ(Map(dir.path() + "/Data\\Target.DAT"), dir.file("Data/Target.DAT"));
}

TEST_F(DosPathTest, OnlyTheFileNameIsMatchedWithoutRegardToCase) {
    EXPECT_EQ(Map(dir.path() + "\\Data\\target.dat"), dir.file("Data/Target.DAT"));
    EXPECT_EQ(Map(dir.path() + "\\Data\\Sub\\A VERY LONG FILE NAME.TEXT"),
              dir.file("Data/Sub/a very long file name.text"));
    // A directory that differs in case may be another application's.
    Map(dir.path() + "\\DATA\\Target.DAT", 3);
    Map(dir.path() + "\\Data\\SUB\\a very long file name.text", 3);
}

TEST_F(DosPathTest, AnExactNameWinsAndSeveralOthersAreNamedNotChosen) {
    EXPECT_EQ(Map(dir.path() + "\\Data\\twin"), dir.file("Data/twin"));
    EXPECT_EQ(Map(dir.path() + "\\Data\\Twin"), dir.file("Data/Twin"));
    HostPath host;
    HostFileInfo info;
    // No spelling matches exactly and three match otherwise, so the result is 2 and host holds all
    // the candidates, one after another, each ended by a NUL.
    EXPECT_EQ(HostFindPath((dir.path() + "\\Data\\tWIN").c_str(), &host, &info), 2);
    std::set<std::string> named;
    // length covers the NULs as well, so each step skips one name and its terminator. A set is
    // compared because a directory has no fixed order.
    for (size_t at = 0; at < host.length; at += strlen(host.text + at) + 1)
        named.insert(host.text + at);
    EXPECT_EQ(named, (std::set<std::string>{dir.file("Data/TWIN"), dir.file("Data/Twin"),
                                            dir.file("Data/twin")}));
    // A missing file leaves nothing behind.
    EXPECT_EQ(HostFindPath((dir.path() + "\\Data\\none").c_str(), &host, &info), 2);
    // host still held the three names from the call before, so the length has to be cleared.
    EXPECT_EQ(host.length, 0);
}

TEST_F(DosPathTest, NothingIsCutShort) {
    // Neither a longer extension nor the beginning of a long name may find the file.
    Map(dir.path() + "\\Data\\Target.DATA", 2);
    Map(dir.path() + "\\Data\\Sub\\a very long file", 2);
}

TEST_F(DosPathTest, AHostPathTooLongForTheHostIsThreeAndOneThatFitsIsFound) {
    std::string dots;
    // Leaves some 40 characters of room. "/Data" and "/Target.DAT" need 16 of them, so the first
    // path fits, while the longer run of dots below uses the room up.
    while (dir.path().size() + dots.size() + 40 < PATH_MAX)
        dots += "\\.";
    std::string host = dir.path() + "/Data";
    // Each "\\." of the DOS path stays as "/." in the result; the path is not simplified.
    for (size_t i = 0; i < dots.size(); i += 2)
        host += "/.";
    EXPECT_EQ(Map(dir.path() + "\\Data" + dots + "\\target.dat"), host + "/Target.DAT");
    Map(dir.path() + "\\Data" + dots + "\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\Target.DAT", 3);
    // One name alone is over the limit, and the result is 3 whether it stands last or as a
    // directory.
    Map(dir.path() + "\\" + std::string(PATH_MAX + 10, 'x'), 3);
    Map(dir.path() + "\\" + std::string(PATH_MAX + 10, 'x') + "\\y", 3);
}

TEST_F(DosPathTest, AMissingFileIsTwoAndAMissingDirectoryThree) {
    Map(dir.path() + "\\Data\\missing.dat", 2);
    Map(dir.path() + "\\Nowhere\\Target.DAT", 3);
    // A file where a directory should be.
    Map(dir.path() + "\\Data\\Target.DAT\\x", 3);
    Map("", 3);
}

TEST_F(DosPathTest, ARelativePathStartsInTheCurrentDirectory) {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.file("Data"));
    // The result stays relative, and a ".." is carried over rather than resolved.
    EXPECT_EQ(Map("target.dat"), "Target.DAT");
    EXPECT_EQ(Map("Sub\\..\\TARGET.DAT"), "Sub/../Target.DAT");
    // The current directory belongs to the whole process, so it is put back for the tests that run
    // after this one.
    std::filesystem::current_path(before);
}
