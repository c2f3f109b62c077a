// The target file on Windows: its record locked by another Windows program,
// and RL as Windows finds a variable and gives its value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/windows_run.h"
#include "harness/wine.h"

namespace {

const std::string kLockHolder = ROTLINE_WIN64_TOOLS "/lock_holder.exe";

std::string TargetName(const Scenario& s) {
    return std::filesystem::path(s.TargetPath()).filename().string();
}

// Another Windows program that shares the target file holds a region lock on
// it. (Wine keeps no lock off ReadFile and WriteFile, as Windows does; the
// program itself keeps off a record whose lock it was refused.)
TEST(WindowsTarget, ARecordLockedByAnotherWindowsProgramIsNotOverwritten) {
    struct Case {
        const char* what;
        const char* kind;
        size_t offset, length;
        bool written;
    };
    const Case kCases[] = {
        {"an exclusive lock inside record 0", "exclusive", 1000, 10, false},
        {"a shared lock on its text field", "shared", kSlotLengthAt, 1, false},
        {"a lock on record 1", "exclusive", kRecordSize, kRecordSize, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        const std::string before = MakeTargetRecord(512, "theirs") + MakeTargetRecord(512, "rec1");
        s.WriteTarget(before);
        const std::string exe = s.ExeBytes();
        WinRun hold;
        hold.args = {WindowsPath(s.TargetPath()), c.kind, std::to_string(c.offset),
                     std::to_string(c.length)};
        WindowsHelper holder(kLockHolder, hold);
        ASSERT_EQ(holder.firstLine(), "locked");
        RunResult r = RunOnWindows(s, s.Exe());
        if (c.written) {
            EXPECT_TRUE(ShowsCompletion(s, r));
            EXPECT_TRUE(SameBytes(s.Target(), WithSlotText(before, "line")));
        } else {
            EXPECT_TRUE(ShowsError(s, r, TargetFailure("MsgReadFail")));
            EXPECT_TRUE(SameBytes(s.Target(), before));
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
        }
        EXPECT_EQ(holder.Stop(), 0);
    }
}

// Windows finds a variable without regard to the case of its name, and the
// program takes RL as Windows finds it: "rl" is RL there.
TEST(WindowsTarget, RLIsFoundAsWindowsFindsAVariable) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env; // "<data>" is the data folder
        bool found;
    };
    const Case kCases[] = {
        {"in lower case", {{"rl", "<data>"}}, true},
        {"in mixed case", {{"Rl", "<data>"}}, true},
        {"longer names only", {{"RLX", "<data>"}, {"XRL", "<data>"}}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        s.WriteTarget(MakeTargetRecord());
        s.env.erase("RL");
        for (const auto& [name, value] : c.env)
            s.env[name] = value == "<data>" ? s.DataDir() : value;
        RunResult r = RunOnWindows(s, s.Exe());
        if (c.found) {
            EXPECT_TRUE(ShowsCompletion(s, r));
            EXPECT_EQ(SlotText(s.Target()), "line");
        } else {
            EXPECT_TRUE(ShowsError(s, r, MissingVariableMessage()));
        }
    }
}

// The value crosses in the OEM code page: a character of code page 437 names
// the folder it names on Linux; one it has no byte for leaves no value at all,
// never a look-alike that could name another folder.
TEST(WindowsTarget, RLIsTakenInTheOemCodePageOrNotAtAll) {
    struct Case {
        const char* what;
        std::string folder; // UTF-8, under the scenario's folder
        bool found;
    };
    const Case kCases[] = {
        {"a character of code page 437", "data-\xC3\xA4", true},
        {"a character without a byte in it", "data-\xE2\x82\xAC", false},
        {"a fullwidth backslash, which looks like one",
         "data\xEF\xBC\xBC"
         "x",
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        const std::string folder = s.dir.file(c.folder);
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/" + TargetName(s);
        WriteWholeFile(target, MakeTargetRecord());
        s.env["RL"] = folder;
        RunResult r = RunOnWindows(s, s.Exe());
        if (c.found) {
            EXPECT_TRUE(ShowsCompletion(s, r));
            EXPECT_EQ(SlotText(ReadWholeFile(target)), "line");
        } else {
            EXPECT_TRUE(ShowsError(s, r, MissingVariableMessage()));
            EXPECT_EQ(SlotText(ReadWholeFile(target)), "OLD");
        }
    }
}

// The system's own namespaces are nothing a DOS path names: the data folder
// written behind \\?\, \\.\ or \??\ is not opened, though Windows would
// find the file there.
TEST(WindowsTarget, RLInTheSystemsOwnNamespacesNamesNoFile) {
    for (const char* lead : {"\\\\?\\", "\\\\.\\", "\\??\\", "//?/"}) {
        SCOPED_TRACE(lead);
        Scenario s;
        s.WriteList("line\r\n");
        const std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        s.env["RL"] = lead + WindowsPath(s.DataDir());
        RunResult r = RunOnWindows(s, s.Exe());
        EXPECT_TRUE(ShowsError(s, r, FirstOpenMessage(s.env["RL"] + "\\" + TargetName(s))));
        EXPECT_TRUE(SameBytes(s.Target(), before));
    }
}

} // namespace
