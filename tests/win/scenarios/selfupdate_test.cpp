// The index carried from run to run inside rotline.exe: a copy written beside
// it takes its place, the running program moved aside hidden, and no more than
// the one image a completed run moved aside is ever left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/peimage.h"
#include "harness/winbuild.h"
#include "harness/windows_run.h"
#include "harness/wine.h"

namespace fs = std::filesystem;

namespace {

const std::string kProbe = ROTLINE_WIN64_TOOLS "/probe.exe";
const std::string kLauncher = ROTLINE_WIN64_TOOLS "/launch.exe";
constexpr int kBuiltInIndex = 2;
constexpr unsigned kHiddenAttribute = 0x2;

std::string NumberedList(int count) {
    std::string list = "; numbered lines\r\n";
    for (int i = 1; i <= count; i++)
        list += "L" + std::to_string(i) + "\r\n";
    return list;
}

uint64_t IndexOffset() {
    static const uint64_t offset =
        FileOffsetOfRva(ROTLINE_SHIPPED_BIN, SymbolRva(ROTLINE_SHIPPED_BIN, "RotationIndex"));
    return offset;
}

// The program's bytes are before's, but for the index's two, which hold stored.
testing::AssertionResult IndexStored(const std::string& before, const std::string& after,
                                     int stored) {
    if (after.size() != before.size())
        return testing::AssertionFailure() << "size " << after.size() << " for " << before.size();
    const uint64_t at = IndexOffset();
    for (size_t i = 0; i < after.size(); i++)
        if (after[i] != before[i] && i != at && i != at + 1)
            return testing::AssertionFailure() << "byte " << i << " changed";
    int index = static_cast<uint8_t>(after[at]) | static_cast<uint8_t>(after[at + 1]) << 8;
    if (index != stored)
        return testing::AssertionFailure() << "index " << index << ", not " << stored;
    return testing::AssertionSuccess();
}

int StoredIndex(const std::string& program) {
    const std::string bytes = ReadWholeFile(program);
    const uint64_t at = IndexOffset();
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

// The launcher in one of its modes, in the scenario's folder and environment.
WinRun LauncherRun(const Scenario& s, const std::vector<std::string>& args) {
    WinRun run;
    run.args = args;
    run.env = s.env;
    run.cwd = s.dir.path();
    return run;
}

unsigned AttributesOf(const std::string& path) {
    WinRun run;
    run.args = {"attributes", WindowsPath(path)};
    WinEnd end = RunWindowsProgram(kProbe, run);
    EXPECT_EQ(end.exitCode, 0) << end.out;
    return end.exitCode == 0 ? static_cast<unsigned>(std::stoul(end.out, nullptr, 16)) : 0;
}

// Each run writes the next line and changes the two index bytes alone. Wine
// cannot remove the image a run moved aside while it runs: it is left hidden,
// a whole program, until the next run removes it.
TEST(WindowsSelfUpdate, SuccessiveRunsWalkTheListLeavingAtMostOneImageAside) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("; three usable lines\r\nline 1\r\n\r\nline 2\r\n not this one\r\nline 3\r\n");
    s.WriteTarget(MakeTargetRecord());
    struct Step {
        std::vector<std::string> args;
        int line, stored;
    };
    const Step steps[] = {{{"1"}, 1, 2}, {{}, 2, 3}, {{}, 3, 4}, {{}, 1, 2}, {{}, 2, 3}};
    const std::string pristine = s.ExeBytes();
    std::string before = pristine, aside;
    for (const Step& step : steps) {
        SCOPED_TRACE("the run writing line " + std::to_string(step.line));
        RunResult r = RunOnWindows(s, s.Exe(), step.args);
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        EXPECT_EQ(SlotText(s.Target()), "line " + std::to_string(step.line));
        EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), step.stored));
        std::vector<std::string> left = MovedAside(s.dir.path());
        ASSERT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_NE(left[0], aside) << "the image the last run moved aside is still there";
            EXPECT_TRUE(ReadWholeFile(s.dir.file(left[0])) == before);
            EXPECT_NE(AttributesOf(s.dir.file(left[0])) & kHiddenAttribute, 0u);
            aside = left[0];
        }
        before = s.ExeBytes();
    }
}

// A run killed while it replaced the program leaves its copy, or the image it
// had moved aside, beside the program; no run holds them any longer, and the
// next run that completes removes them. A live run's copy, which it holds
// locked far beyond its data, is left alone.
TEST(WindowsSelfUpdate, WhatAKilledRunLeftIsRemovedByTheNextRun) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    CopyFile(s.Exe(), s.dir.file(".~rotline.exe.new"));
    CopyFile(s.Exe(), s.dir.file(".~rotline.exe.00c0ffee.old"));
    const std::string live = ".~rotline.exe.a11ce000.old";
    CopyFile(s.Exe(), s.dir.file(live));
    WinRun hold;
    hold.args = {WindowsPath(s.dir.file(live)), "exclusive", std::to_string(1ull << 62), "1"};
    WindowsHelper otherRun(ROTLINE_WIN64_TOOLS "/lock_holder.exe", hold);
    ASSERT_EQ(otherRun.firstLine(), "locked");
    const std::string before = s.ExeBytes();
    RunResult r = RunOnWindows(s, s.Exe());
    EXPECT_EQ(r.exitCode, kExitDone) << r.out;
    EXPECT_EQ(otherRun.Stop(), 0);
    EXPECT_TRUE(FileExists(s.dir.file(live)));
    fs::remove(s.dir.file(live));
    std::vector<std::string> left = MovedAside(s.dir.path());
    ASSERT_LE(left.size(), 1u);
    if (!left.empty()) {
        EXPECT_NE(left[0], ".~rotline.exe.new");
        EXPECT_NE(left[0], ".~rotline.exe.00c0ffee.old");
        EXPECT_TRUE(ReadWholeFile(s.dir.file(left[0])) == before) << left[0];
    }
}

// A live run's copy under the copy's name (held at its alive byte) is waited
// for, then left alone: the run writes its line and ends with 3, saying that
// another run is replacing the program.
TEST(WindowsSelfUpdate, ALiveRunsCopyIsWaitedForAndLeftAlone) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string copy = s.dir.file(".~rotline.exe.new");
    CopyFile(s.Exe(), copy);
    WinRun hold;
    hold.args = {WindowsPath(copy), "exclusive", std::to_string(1ull << 62), "1"};
    WindowsHelper otherRun(ROTLINE_WIN64_TOOLS "/lock_holder.exe", hold);
    ASSERT_EQ(otherRun.firstLine(), "locked");
    const std::string before = s.ExeBytes();
    RunResult r = RunOnWindows(s, s.Exe());
    EXPECT_EQ(otherRun.Stop(), 0);
    EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
    EXPECT_NE(r.out.find("another run is replacing it"), std::string::npos) << r.out;
    EXPECT_TRUE(ReadWholeFile(copy) == before);
    EXPECT_TRUE(s.ExeBytes() == before);
}

TEST(WindowsSelfUpdate, EveryCopyKeepsItsOwnIndex) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string renamed = s.dir.file("other name.exe");
    const std::string elsewhere = s.dir.file("elsewhere/rotline.exe");
    fs::create_directory(s.dir.file("elsewhere"));
    CopyFile(s.Exe(), renamed);
    CopyFile(s.Exe(), elsewhere);
    const std::string pristine = s.ExeBytes();

    ASSERT_EQ(RunOnWindows(s, s.Exe()).exitCode, kExitDone);
    ASSERT_EQ(RunOnWindows(s, s.Exe()).exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "L3");
    EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), 4));
    const std::string advanced = s.ExeBytes();
    for (const std::string& copy : {renamed, elsewhere}) {
        SCOPED_TRACE(copy);
        EXPECT_TRUE(ReadWholeFile(copy) == pristine);
        ASSERT_EQ(RunOnWindows(s, copy).exitCode, kExitDone);
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
        EXPECT_TRUE(IndexStored(pristine, ReadWholeFile(copy), kBuiltInIndex + 1));
    }
    EXPECT_TRUE(s.ExeBytes() == advanced);
}

// A file without write bits: the line is written, the program left as it was,
// exit code 3, every time, and nothing moved aside beside it (the end is
// compared with the Linux build's in e2e/shared/selfupdate_cases.cpp).
TEST(WindowsSelfUpdate, AReadOnlyProgramWritesItsLineAndEndsWith3) {
    Scenario s;
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    ASSERT_EQ(chmod(s.Exe().c_str(), 0555), 0);
    const std::string before = s.ExeBytes();
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        RunResult r = RunOnWindows(s, s.Exe());
        EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
        EXPECT_NE(r.out.find("rotline: the line was written"), std::string::npos) << r.out;
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
        EXPECT_TRUE(s.ExeBytes() == before);
        EXPECT_TRUE(MovedAside(s.dir.path()).empty());
    }
}

// A folder's mode binds an ordinary user, not root: root runs the program as
// nobody, whom the program file is open to; only the folder stops the copy.
TEST(WindowsSelfUpdate, AProgramInAFolderItsUserMayNotWriteStaysAsItWas) {
    const uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    Scenario s(ROTLINE_SHIPPED_BIN);
    const std::string bin = s.dir.file("bin");
    const std::string program = bin + "/rotline.exe";
    fs::create_directory(bin);
    CopyFile(s.Exe(), program);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    ASSERT_EQ(chmod(s.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(s.DataDir().c_str(), 0777), 0);
    ASSERT_EQ(chmod(s.TargetPath().c_str(), 0666), 0);
    if (root) {
        ASSERT_EQ(chown(program.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(chmod(bin.c_str(), root ? 0755 : 0555), 0);
    const std::string before = ReadWholeFile(program);

    RunResult r = RunOnWindows(s, program, {}, true);
    chmod(bin.c_str(), 0755);
    EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
    EXPECT_NE(r.out.find("its folder " + WindowsPath(bin) + " is not writable"), std::string::npos)
        << r.out;
    EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
    EXPECT_TRUE(ReadWholeFile(program) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(bin), fs::directory_iterator()), 1);
}

// The program's own path needs no form in the OEM code page: it is found and
// replaced as the system names it.
TEST(WindowsSelfUpdate, AProgramWhoseFolderTheCodePageCannotNameStoresItsIndex) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    const std::string folder = s.dir.file("\xD0\x96-\xE2\x82\xAC");
    fs::create_directory(folder);
    const std::string program = folder + "/rotline.exe";
    CopyFile(s.Exe(), program);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string before = ReadWholeFile(program);
    for (int stored : {3, 4}) {
        SCOPED_TRACE(stored);
        RunResult r = RunOnWindows(s, program);
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(stored - 1));
        EXPECT_TRUE(IndexStored(before, ReadWholeFile(program), stored));
    }
}

// A run created before another replaced the program, and let go after, was
// started from the image now moved aside: it writes its line, but the copy at
// the name is not its image, and it ends with exit code 3, the index as the
// other run stored it.
TEST(WindowsSelfUpdate, ARunLetGoAfterAnotherReplacedTheProgramEndsWith3) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string pristine = s.ExeBytes();
    const std::string said = s.dir.file("suspended.out");
    WindowsHelper suspended(kLauncher,
                            LauncherRun(s, {"suspended", WindowsPath(said), WindowsPath(s.Exe())}));
    ASSERT_EQ(suspended.firstLine(), "suspended");

    RunResult other = RunOnWindows(s, s.Exe());
    EXPECT_EQ(other.exitCode, kExitDone) << other.out;
    EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), kBuiltInIndex + 1));
    EXPECT_EQ(suspended.Stop(), kExitNotStored) << ReadWholeFile(said);
    EXPECT_NE(ReadWholeFile(said).find("could not be stored in " + WindowsPath(s.Exe()) +
                                       ": the executable was replaced during the run"),
              std::string::npos)
        << ReadWholeFile(said);
    EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
    EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), kBuiltInIndex + 1));

    RunResult next = RunOnWindows(s, s.Exe());
    EXPECT_EQ(next.exitCode, kExitDone) << next.out;
    EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex + 1));
    EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), kBuiltInIndex + 2));
}

// Runs of one copy at once replace it one at a time: each that ends with 0
// advanced the index by one, the others end with 3 (or 1, where the record
// stayed locked by another run), and the program is whole.
TEST(WindowsSelfUpdate, RunsAtOnceAdvanceTheIndexOnceForEachRunThatEndsWith0) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(40));
    s.WriteTarget(MakeTargetRecord());
    const std::string pristine = s.ExeBytes();
    WinRun run = LauncherRun(s, {"many", "12", WindowsPath(s.Exe())});
    run.timeoutSeconds = 180;
    WinEnd end = RunWindowsProgram(kLauncher, run);
    ASSERT_EQ(end.exitCode, 0) << end.out;
    std::istringstream lines(end.out);
    std::vector<int> codes;
    for (std::string line; std::getline(lines, line);)
        codes.push_back(static_cast<int>(std::stoul(line, nullptr, 16)));
    ASSERT_EQ(codes.size(), 12u) << end.out;
    for (int code : codes)
        EXPECT_TRUE(code == kExitDone || code == kExitNotStored || code == kExitFatal) << code;
    const auto done = std::count(codes.begin(), codes.end(), kExitDone);
    EXPECT_GE(done, 1);
    EXPECT_TRUE(IndexStored(pristine, s.ExeBytes(), kBuiltInIndex + static_cast<int>(done)))
        << done << " runs ended with 0";

    // What they moved aside goes with the next run that completes.
    const int stored = StoredIndex(s.Exe());
    RunResult next = RunOnWindows(s, s.Exe());
    EXPECT_EQ(next.exitCode, kExitDone) << next.out;
    EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(stored));
    EXPECT_LE(MovedAside(s.dir.path()).size(), 1u);
}

// While runs at once replace the program, whatever its name holds is a whole
// program, the old one or a new one: looked up over and over from outside
// Wine, it never holds a copy in the making. (Wine 8 cannot rename a file over
// one that is open, and a running program is: its swap is two renames, and a
// lookup between them finds no file; how often is shown, not asserted.)
TEST(WindowsSelfUpdate, TheProgramsNameHoldsAWholeProgramWhileRunsReplaceIt) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(40));
    s.WriteTarget(MakeTargetRecord());
    const std::string program = s.Exe();
    const std::string pristine = s.ExeBytes();
    std::atomic<bool> racing{true};
    std::atomic<long> lookups{0}, missing{0}, broken{0};
    std::thread looker([&] {
        while (racing) {
            std::ifstream file(program, std::ios::binary);
            lookups++;
            if (!file) {
                missing++;
                continue;
            }
            std::string bytes((std::istreambuf_iterator<char>(file)), {});
            const uint64_t at = IndexOffset();
            if (bytes.size() != pristine.size() || bytes.compare(0, at, pristine, 0, at) != 0 ||
                bytes.compare(at + 2, std::string::npos, pristine, at + 2, std::string::npos) != 0)
                broken++;
        }
    });
    int done = 0;
    for (int round = 0; round < 3; round++) {
        WinRun run = LauncherRun(s, {"many", "12", WindowsPath(program)});
        run.timeoutSeconds = 180;
        WinEnd end = RunWindowsProgram(kLauncher, run);
        EXPECT_EQ(end.exitCode, 0) << end.out;
        std::istringstream lines(end.out);
        for (std::string line; std::getline(lines, line);)
            done += std::stoul(line, nullptr, 16) == static_cast<unsigned long>(kExitDone);
    }
    racing = false;
    looker.join();
    EXPECT_GE(done, 3);
    EXPECT_EQ(broken.load(), 0) << "of " << lookups.load() << " lookups";
    std::cout << "the name was found empty by " << missing.load() << " of " << lookups.load()
              << " lookups beside " << done << " replacing runs\n";
}

// The owner and group of the program, as Windows programs read them.
std::string OwnerOf(const std::string& path) {
    WinRun run;
    run.args = {"security", WindowsPath(path)};
    WinEnd end = RunWindowsProgram(kProbe, run);
    EXPECT_EQ(end.exitCode, 0) << end.out;
    return end.out.substr(0, end.out.find("D:"));
}

// The new program has the old one's owner and group, and its mode stays what
// Wine gives a new file: no wider for the group than the old one's. (Windows
// keeps the old one's ACL and alternate streams on it in the swap; Wine keeps
// an ACL only as mode bits, and has no such streams.)
TEST(WindowsSelfUpdate, TheNewProgramKeepsTheOldOnesOwner) {
    for (mode_t mode : {0700, 0750}) {
        SCOPED_TRACE(mode);
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList(NumberedList(5));
        s.WriteTarget(MakeTargetRecord());
        ASSERT_EQ(chmod(s.Exe().c_str(), mode), 0);
        const std::string before = s.ExeBytes();
        const std::string owner = OwnerOf(s.Exe());
        ASSERT_EQ(owner.rfind("O:S-", 0), 0u) << owner;
        RunResult r = RunOnWindows(s, s.Exe());
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        EXPECT_TRUE(IndexStored(before, s.ExeBytes(), kBuiltInIndex + 1));
        EXPECT_EQ(OwnerOf(s.Exe()), owner);
        struct stat st;
        ASSERT_EQ(stat(s.Exe().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IWGRP, 0u) << std::oct << st.st_mode;
    }
}

// Beside the program, a run removes only what runs leave: a file of their
// names, in its folder, held by no live run, holding this program's bytes (but
// the index's), or nothing; read-only or not. A link of such a name is never
// followed to a file elsewhere.
TEST(WindowsSelfUpdate, OnlyWhatEarlierRunsLeftIsRemoved) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string image = s.ExeBytes();
    std::string movedAside = image;
    movedAside[IndexOffset()] = 7;
    std::string otherProgram = image;
    otherProgram[image.size() / 2] ^= 0x55;
    ASSERT_NE(image.size() / 2, IndexOffset());
    ASSERT_NE(image.size() / 2, IndexOffset() + 1);
    struct Case {
        const char* name;
        std::string bytes;
        bool removed;
    };
    const Case kCases[] = {
        {".~rotline.exe.notes.old", "the user's own notes\r\n", false},
        {".~rotline.exe.0badc0de.old", "a run's name, someone else's bytes\r\n", false},
        {".~rotline.exe.0badf00d.old", otherProgram, false},
        {".~rotline.exe.00c0ffee.old", movedAside, true},
        {".~rotline.exe.new", image.substr(0, image.size() / 3), true},
        {".~rotline.exe.0e0e0e0e.old", "", true},
        {".~rotline.exe.0b0b0b0b.old", image.substr(0, 100), false},
    };
    for (const Case& c : kCases)
        WriteWholeFile(s.dir.file(c.name), c.bytes);
    const std::string readOnly = s.dir.file(".~rotline.exe.0dd0dd00.old");
    WriteWholeFile(readOnly, movedAside);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // Links of the runs' names to files of another folder: one the program's
    // moved-aside bytes, one empty.
    fs::create_directory(s.dir.file("elsewhere"));
    const struct {
        const char* name;
        std::string target, bytes;
    } kLinks[] = {
        {".~rotline.exe.11111111.old", s.dir.file("elsewhere/kept.exe"), movedAside},
        {".~rotline.exe.22222222.old", s.dir.file("elsewhere/empty.txt"), ""},
    };
    for (const auto& l : kLinks) {
        WriteWholeFile(l.target, l.bytes);
        ASSERT_EQ(symlink(l.target.c_str(), s.dir.file(l.name).c_str()), 0);
    }
    RunResult r = RunOnWindows(s, s.Exe());
    EXPECT_EQ(r.exitCode, kExitDone) << r.out;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(s.dir.file(c.name)), !c.removed);
        if (!c.removed) {
            EXPECT_TRUE(ReadWholeFile(s.dir.file(c.name)) == c.bytes);
        }
    }
    EXPECT_FALSE(FileExists(readOnly));
    for (const auto& l : kLinks) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(FileExists(l.target));
        EXPECT_TRUE(ReadWholeFile(l.target) == l.bytes);
        EXPECT_TRUE(fs::is_symlink(s.dir.file(l.name)));
    }
}

// Each call of the replacement failing with each error Windows gives a disk
// or a file (ROTLINE_HOST_FAULT of the test build): the line is written, the
// program stays as it was with nothing left beside it, and the run ends with
// 3, never taking the failure for another run's.
TEST(WindowsSelfUpdate, EachCallOfTheReplacementFailingLeavesTheProgramAsItWas) {
    const char* const kCalls[] = {"CreateFileW",
                                  "ReadFile",
                                  "WriteFile",
                                  "SetFileInformationByHandle",
                                  "GetFileInformationByHandle",
                                  "FlushFileBuffers",
                                  "ReplaceFileW",
                                  "GetKernelObjectSecurity",
                                  "SetKernelObjectSecurity"};
    // A full disk, a quota, a size limit, a lock, a sharing violation, a
    // write-protected disk.
    const int kErrors[] = {112, 1295, 223, 33, 32, 19};
    for (const char* call : kCalls) {
        for (int error : kErrors) {
            SCOPED_TRACE(std::string(call) + " failing with " + std::to_string(error));
            Scenario s;
            s.WriteList(NumberedList(5));
            s.WriteTarget(MakeTargetRecord());
            s.env["ROTLINE_HOST_FAULT"] = std::string(call) + ":" + std::to_string(error);
            const std::string before = s.ExeBytes();
            RunResult r = RunOnWindows(s, s.Exe());
            EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
            EXPECT_NE(r.out.find("rotline: the line was written"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("another run"), std::string::npos) << r.out;
            EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
            EXPECT_TRUE(s.ExeBytes() == before);
            EXPECT_TRUE(MovedAside(s.dir.path()).empty());
        }
    }
}

// The calls a replacement makes besides to tidy, to tell live runs and to
// check what it opened: each failing may cost the run its index or a tidy-up,
// never the program: it stays whole at its name, old or new, and runs again.
TEST(WindowsSelfUpdate, TheOtherCallsOfTheReplacementFailingLeaveAWholeProgram) {
    const char* const kCalls[] = {"GetFileInformationByHandleEx",
                                  "LockFileEx",
                                  "UnlockFileEx",
                                  "FindFirstFileW",
                                  "FindNextFileW",
                                  "GetFinalPathNameByHandleW",
                                  "GetFileAttributesW",
                                  "SetFileAttributesW",
                                  "DeleteFileW",
                                  "MoveFileExW",
                                  "ReOpenFile"};
    for (const char* call : kCalls) {
        SCOPED_TRACE(std::string(call) + " failing with 5");
        Scenario s;
        s.WriteList(NumberedList(5));
        s.WriteTarget(MakeTargetRecord());
        s.env["ROTLINE_HOST_FAULT"] = std::string(call) + ":5";
        const std::string before = s.ExeBytes();
        RunResult r = RunOnWindows(s, s.Exe());
        ASSERT_TRUE(r.exitCode == kExitDone || r.exitCode == kExitNotStored) << r.out;
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
        if (r.exitCode == kExitNotStored) {
            EXPECT_TRUE(s.ExeBytes() == before);
        }
        // The next run, nothing failing, writes the line the index says.
        s.env.erase("ROTLINE_HOST_FAULT");
        TakeAwayMovedAside(s.dir.path());
        EXPECT_EQ(RunOnWindows(s, s.Exe()).exitCode, kExitDone);
        const int next = r.exitCode == kExitDone ? kBuiltInIndex + 1 : kBuiltInIndex;
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(next));
    }
}

// The calls that swap the copy in and give it the image's owner and ACL, each
// failing as the system fails it: the program stays whole at its name (also
// where the swap failed halfway, the image already under its aside name), no
// copy is left, and the line says the reason.
TEST(WindowsSelfUpdate, TheSwapAndTheCopysSecurityFailingSayWhy) {
    struct Case {
        const char* call;
        int error;
        const char* says;
    };
    const Case kCases[] = {
        // The system's own words for its errors, as Wine gives them.
        {"ReplaceFileW", 1177, ": Moving the replacement file failed;"},
        {"ReplaceFileW", 1175, ": Unable to remove the file to be replaced;"},
        {"ReplaceFileW", 5, " is not writable;"},
        {"ReplaceFileW", 32, ": another program has it open;"},
        {"GetKernelObjectSecurity", 5, ": Access denied;"},
        {"SetKernelObjectSecurity", 5, ": a new copy of it could not keep its owner and group;"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.call) + " failing with " + std::to_string(c.error));
        Scenario s;
        s.WriteList(NumberedList(5));
        s.WriteTarget(MakeTargetRecord());
        s.env["ROTLINE_HOST_FAULT"] = std::string(c.call) + ":" + std::to_string(c.error);
        const std::string before = s.ExeBytes();
        RunResult r = RunOnWindows(s, s.Exe());
        EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
        EXPECT_TRUE(s.ExeBytes() == before);
        EXPECT_TRUE(MovedAside(s.dir.path()).empty());
    }
}

// Another program holding the program open without letting it be moved (a
// viewer, a backup agent) keeps the run from replacing it: the line is written,
// the program stays as it was, and the run says who holds it, not another run.
TEST(WindowsSelfUpdate, AnotherProgramHoldingTheProgramIsToldAsSuch) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList(NumberedList(5));
    s.WriteTarget(MakeTargetRecord());
    const std::string before = s.ExeBytes();
    WinRun hold;
    hold.args = {WindowsPath(s.Exe()), "unshared", "0", "0"};
    WindowsHelper viewer(ROTLINE_WIN64_TOOLS "/lock_holder.exe", hold);
    ASSERT_EQ(viewer.firstLine(), "open");
    RunResult r = RunOnWindows(s, s.Exe());
    EXPECT_EQ(viewer.Stop(), 0);
    EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
    EXPECT_NE(r.out.find("another program has it open"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("another run"), std::string::npos) << r.out;
    EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(kBuiltInIndex));
    EXPECT_TRUE(s.ExeBytes() == before);
    EXPECT_TRUE(MovedAside(s.dir.path()).empty());
}

// The line of exit code 3 names the program in UTF-8, as the system names it,
// also where the console's code page has no byte for a character.
TEST(WindowsSelfUpdate, TheExit3LineNamesTheProgramInUtf8) {
    for (const std::string folder : {"Gr\xC3\xBC\xC3\x9F"
                                     "e",
                                     "\xE6\x97\xA5\xE6\x9C\xAC"}) {
        SCOPED_TRACE(folder);
        Scenario s(ROTLINE_SHIPPED_BIN);
        fs::create_directory(s.dir.file(folder));
        const std::string program = s.dir.file(folder + "/rotline.exe");
        CopyFile(s.Exe(), program);
        ASSERT_EQ(chmod(program.c_str(), 0555), 0);
        s.WriteList(NumberedList(5));
        s.WriteTarget(MakeTargetRecord());
        RunResult r = RunOnWindows(s, program);
        EXPECT_EQ(r.exitCode, kExitNotStored) << r.out;
        EXPECT_NE(
            r.out.find("could not be stored in " + WindowsPath(program) + ": it is read-only"),
            std::string::npos)
            << r.out;
    }
}

} // namespace
