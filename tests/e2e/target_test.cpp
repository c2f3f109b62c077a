// The target file: finding it through RL, the record's version, the text field,
// and every failure message, each leaving the file as it was.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "scenario.h"
#include "support/lock_holder.h"

namespace {

std::string VersionBytes(std::string record, uint8_t low, uint8_t high) {
    record[kVersionAt] = static_cast<char>(low);
    record[kVersionAt + 1] = static_cast<char>(high);
    return record;
}

SHARED_SCENARIO(Target, WritesOnlyTheTextFieldOfRecordZero) {
    struct Case {
        const char* what;
        std::string file;
        std::string line;    // the list's only line
        std::string written; // the text field afterwards
    };
    const std::string rec = MakeTargetRecord(512, "ABCDEFGHIJKLMNO");
    const std::string three =
        rec + MakeTargetRecord(512, "second", 2) + MakeTargetRecord(700, "third", 3) + "tail";
    const Case cases[] = {
        {"version 512", rec, "new", "new"},
        {"version 65535", MakeTargetRecord(65535, "old"), "new", "new"},
        {"version 0x0200 is little-endian 512", VersionBytes(rec, 0x00, 0x02), "new", "new"},
        {"old text stays behind a shorter new one", rec, "xy", "xy"},
        {"several records keep their bytes and the length", three, "first", "first"},
        {"a record and a bit", rec + "0123456789", "first", "first"},
        {"trailing blanks go, a tab becomes *", rec, "tab\there  \t  ", "tab*here  *"},
        {"blank then tab keeps the blank", rec, "x \t", "x *"},
        {"tab then blanks loses the blanks", rec, "x\t   ", "x*"},
        {"control characters become *", rec,
         "a\x01"
         "b\x1b"
         "c\x7f\x80\xff",
         "a*b*c\x7f\x80\xff"},
        {"a full field of 60", rec, std::string(60, 'F'), std::string(60, 'F')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList(c.line + "\r\n");
        s.WriteTarget(c.file);
        RunResult r = s.Run({"1"});
        ASSERT_TRUE(ShowsCompletion(s, r));
        EXPECT_TRUE(SameBytes(s.Target(), WithSlotText(c.file, c.written)));
    }
}

SHARED_SCENARIO(Target, DirectoryValueIsTakenAsFound) {
    // A trailing backslash gives two in a row; the host takes them as one separator.
    Scenario s;
    s.WriteList("line\r\n");
    s.WriteTarget(MakeTargetRecord());
    s.env["RL"] = s.DataDir() + "\\";
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_EQ(SlotText(s.Target()), "line");
}

SHARED_SCENARIO(Target, EachFailureBeforeTheWriteShowsItsMessageAndChangesNothing) {
    struct Case {
        const char* what;
        std::string file; // empty: no target file at all
        // The RL entry: "<data>" is the data directory; "<unset>" leaves RL out.
        std::string rl;
        std::string message; // "<path>" stands for the path tried
    };
    const std::string rec = MakeTargetRecord(512, "untouched");
    const std::string kPathTried = "<path>";
    const Case cases[] = {
        {"RL absent", rec, "<unset>", MissingVariableMessage()},
        {"RL empty", rec, "", MissingVariableMessage()},
        {"version 511", VersionBytes(rec, 0xFF, 0x01), "<data>", OldFormatMessage()},
        {"version 2 (512 big-endian)", VersionBytes(rec, 0x02, 0x00), "<data>", OldFormatMessage()},
        {"version 0", VersionBytes(rec, 0, 0), "<data>", OldFormatMessage()},
        {"6,330 bytes", rec.substr(0, kRecordSize - 1), "<data>", TargetFailure("MsgReadFail")},
        {"empty file", "", "<data>", TargetFailure("MsgReadFail")},
        {"no target file", "<none>", "<data>", FirstOpenMessage(kPathTried)},
        {"RL names no directory", rec, "<data>/nowhere", FirstOpenMessage(kPathTried)},
        {"trailing backslash shows twice", rec, "<data>/nowhere\\", FirstOpenMessage(kPathTried)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        if (c.file != "<none>")
            s.WriteTarget(c.file);
        std::string rl = c.rl;
        if (rl.rfind("<data>", 0) == 0)
            rl = s.DataDir() + rl.substr(6);
        if (rl == "<unset>")
            s.env.erase("RL");
        else
            s.env["RL"] = rl;
        std::string message = c.message;
        size_t at = message.find(kPathTried);
        if (at != std::string::npos)
            message.replace(at, kPathTried.size(), rl + "\\" + kTargetFileName);
        std::string exe = s.ExeBytes();

        RunResult r = s.Run();
        EXPECT_TRUE(ShowsError(s, r, message));
        if (c.file != "<none>")
            EXPECT_TRUE(SameBytes(s.Target(), c.file));
        else
            EXPECT_FALSE(FileExists(s.TargetPath()));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

TEST(Target, VariableNameIsMatchedExactly) {
    // The name looked for is upper case; an entry in lower case is another variable.
    Scenario s;
    s.WriteList("line\r\n");
    s.WriteTarget(MakeTargetRecord());
    s.env.erase("RL");
    std::string lower = kTargetVariable;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    s.env[lower] = s.DataDir();
    s.env[kTargetVariable + "X"] = s.DataDir();
    s.env["X" + kTargetVariable] = s.DataDir();
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, MissingVariableMessage()));
}

// A directory under the data directory whose path is exactly `length` characters.
std::string DirectoryOfLength(const Scenario& s, size_t length) {
    std::string dir = s.DataDir() + "/";
    dir += std::string(length - dir.size(), 'd');
    std::filesystem::create_directories(dir);
    return dir;
}

SHARED_SCENARIO(Target, PathOfTheLongestLengthIsOpened) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string dir = DirectoryOfLength(s, 255 - 1 - kTargetFileName.size());
    std::string path = dir + "/" + kTargetFileName;
    ASSERT_EQ(path.size(), 255u);
    WriteWholeFile(path, MakeTargetRecord());
    s.env["RL"] = dir;
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_EQ(SlotText(ReadWholeFile(path)), "line");
}

SHARED_SCENARIO(Target, PathTooLongIsRefusedNotCutShort) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string name = kTargetFileName;
    std::string dir = DirectoryOfLength(s, 255 - name.size());
    // The whole path, and the file that a path cut to 255 characters would name.
    std::string whole = dir + "/" + name;
    std::string cut = dir + "/" + name.substr(0, name.size() - 1);
    std::string record = MakeTargetRecord();
    WriteWholeFile(whole, record);
    WriteWholeFile(cut, record);
    s.env["RL"] = dir;
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, FirstOpenMessage((dir + "\\" + name).substr(0, 255))));
    EXPECT_TRUE(SameBytes(ReadWholeFile(whole), record));
    EXPECT_TRUE(SameBytes(ReadWholeFile(cut), record));
}

SHARED_SCENARIO(Target, ValueBeyondTheStringIsRefused) {
    Scenario s;
    s.WriteList("line\r\n");
    s.WriteTarget(MakeTargetRecord());
    std::string value = s.DataDir() + "/" + std::string(300, 'v');
    s.env["RL"] = value;
    RunResult r = s.Run();
    std::string path = (value.substr(0, 255) + "\\" + kTargetFileName).substr(0, 255);
    EXPECT_TRUE(ShowsError(s, r, FirstOpenMessage(path)));
}

// Variables named to sort, and so to come, before RL, filling about `bytes` of
// the environment in entries of `size` bytes each.
void PutFillerAhead(Scenario* s, size_t bytes, size_t size) {
    for (size_t i = 0; i * size < bytes; i++) {
        char name[16];
        snprintf(name, sizeof name, "A%07zu", i);
        s->env[name] = std::string(size - strlen(name) - 2, 'f');
    }
}

SHARED_SCENARIO(Target, RLIsFoundBehindAnyEnvironmentTheKernelTakes) {
    // What execve takes of strings and their pointers (2 MB with the usual
    // stack limit; a larger limit is not used up), less room for the rest.
    const size_t kernelLimit =
        std::min(static_cast<size_t>(sysconf(_SC_ARG_MAX)), size_t{2} * 1024 * 1024);
    const size_t nearLimit = (kernelLimit - 64 * 1024) / (128 + 8) * 128;
    struct Case {
        const char* what;
        size_t bytes, size; // of the filler ahead of RL
        bool longValue;     // RL of 300 characters, cut to 255 as ever
    };
    const Case cases[] = {
        {"1,500 variables, 33 KB", 33000, 22, false},
        {"near the kernel's limit", nearLimit, 128, false},
        {"a value over 255 characters behind them", 33000, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        std::string record = MakeTargetRecord();
        s.WriteTarget(record);
        PutFillerAhead(&s, c.bytes, c.size);
        if (c.longValue)
            s.env["RL"] = s.DataDir() + "/" + std::string(300 - s.DataDir().size() - 1, 'v');
        RunResult r = s.Run();
        if (c.longValue) {
            std::string path = (s.env["RL"].substr(0, 255) + "\\" + kTargetFileName);
            EXPECT_TRUE(ShowsError(s, r, FirstOpenMessage(path.substr(0, 255))));
            EXPECT_TRUE(SameBytes(s.Target(), record));
        } else {
            // Stored too: the program's own path still follows the emulated block.
            ASSERT_TRUE(ShowsCompletion(s, r));
            EXPECT_EQ(SlotText(s.Target()), "line");
        }
    }
}

TEST(Target, RecordLockedByAnotherProgramIsNotOverwritten) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string before = MakeTargetRecord(512, "theirs") + MakeTargetRecord(512, "rec1");
    s.WriteTarget(before);
    std::string exe = s.ExeBytes();
    LockHolder other(s.TargetPath(), "ofd", "write", 1000, 10);
    ASSERT_TRUE(other.holding());
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, TargetFailure("MsgReadFail")));
    EXPECT_TRUE(SameBytes(s.Target(), before));
    EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
}

SHARED_SCENARIO(Target, LockOnAnotherRecordDoesNotStandInTheWay) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string before = MakeTargetRecord(512, "theirs") + MakeTargetRecord(512, "rec1");
    s.WriteTarget(before);
    LockHolder other(s.TargetPath(), "ofd", "write", kRecordSize, kRecordSize);
    ASSERT_TRUE(other.holding());
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_TRUE(SameBytes(s.Target(), WithSlotText(before, "line")));
}

} // namespace
