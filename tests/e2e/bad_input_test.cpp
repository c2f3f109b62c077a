// Whatever bytes the list holds and whatever the environment says, a run ends
// on one of its own ends: no crash, no hang, nothing written but the text
// field and the stored index.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "scenario.h"

namespace {

// Every file under the scratch directory and its bytes, the screen dump left out.
std::map<std::string, std::string> Snapshot(const Scenario& s) {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(s.dir.path())) {
        if (entry.path().filename() == "screen.dump")
            continue;
        files[entry.path().string()] =
            entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : "<dir>";
    }
    return files;
}

// The run ended on one of its own ends, and changed no more than that end may.
void ExpectOwnEnd(const Scenario& s, const RunResult& r,
                  const std::map<std::string, std::string>& before) {
    ASSERT_TRUE(r.exitCode == kExitDone || r.exitCode == kExitFatal || r.exitCode == kExitUsage)
        << "exit " << r.exitCode << ": " << r.out;
    EXPECT_TRUE(s.HasScreen());
    auto after = Snapshot(s);
    for (auto& [path, bytes] : after) {
        auto was = before.find(path);
        ASSERT_NE(was, before.end()) << "new file " << path;
        if (bytes == was->second)
            continue;
        ASSERT_EQ(r.exitCode, kExitDone) << path << " changed";
        if (path == s.TargetPath()) {
            // Only the text field's length and characters of record 0.
            std::string a = bytes, b = was->second;
            ASSERT_EQ(a.size(), b.size());
            a.replace(kSlotLengthAt, 1 + kSlotCapacity, 1 + kSlotCapacity, '\0');
            b.replace(kSlotLengthAt, 1 + kSlotCapacity, 1 + kSlotCapacity, '\0');
            EXPECT_TRUE(a == b) << "bytes outside the text field changed";
        } else {
            EXPECT_EQ(path, s.Exe()) << "stray write";
        }
    }
    EXPECT_EQ(after.size(), before.size());
}

SHARED_SCENARIO(BadInput, OddBytesInTheList) {
    struct Case {
        const char* what;
        std::string list;
        std::string written;
    };
    const Case cases[] = {
        {"NUL bytes", std::string("\0\0a\0\r\n", 6), "**a*"},
        {"FF bytes", "\xff\xfe\xff\r\n", "\xff\xfe\xff"},
        {"control characters", "\x1b[2J\x07\x08\r\n", "*[2J**"},
        {"bytes 01h to 1Fh but LF, CR and Ctrl-Z",
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09"
                     "\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14"
                     "\x15\x16\x17\x18\x19\x1b\x1c\x1d\x1e\x1f"),
         std::string(28, '*')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList(c.list);
        s.WriteTarget(MakeTargetRecord());
        auto before = Snapshot(s);
        RunResult r = s.Run({"1"});
        ExpectOwnEnd(s, r, before);
        EXPECT_EQ(r.exitCode, kExitDone);
        EXPECT_EQ(SlotText(s.Target()), c.written);
    }
}

SHARED_SCENARIO(BadInput, LongLinesAndLongLists) {
    struct Case {
        const char* what;
        std::string list;
        std::string index;
        std::string written;
    };
    // Four times 64 KiB: a line end on a 16-bit boundary and on every build's block's,
    // after a line that no 16-bit length or position can hold.
    const std::string longLine(4 << 16, 'm');
    // Over 2 x 65536 lines of two to three bytes, one in a hundred usable: their
    // ends fall on every place in every build's block, and no 16-bit
    // count holds them.
    std::string manyLines;
    for (int i = 0; i < (2 << 16) + 100; i++)
        manyLines += i % 100 == 1 ? "line " + std::to_string(i) + "\r\n" : i % 2 ? ";\r\n" : "\r\n";
    const Case cases[] = {
        {"one line of 256 KiB, then another", longLine + "\r\nnext\r\n", "2", "next"},
        {"one line of 256 KiB without a line end", longLine, "1", std::string(60, 'm')},
        {"131,172 lines, the index beyond them all", manyLines, "32766", "line 1"},
        {"256 KiB of empty LF lines, then a usable one", std::string(4 << 16, '\n') + "last\n", "1",
         "last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList(c.list);
        s.WriteTarget(MakeTargetRecord());
        auto before = Snapshot(s);
        RunResult r = s.Run({c.index});
        ExpectOwnEnd(s, r, before);
        EXPECT_EQ(r.exitCode, kExitDone);
        EXPECT_EQ(SlotText(s.Target()), c.written);
    }
}

SHARED_SCENARIO(BadInput, OddEnvironmentValues) {
    struct Case {
        const char* what;
        std::string rl; // "<data>" stands for the data directory
    };
    const Case cases[] = {
        {"40,000 characters", std::string(40000, 'x')},
        {"a long path of many parts",
         [] {
             std::string p;
             for (int i = 0; i < 60; i++)
                 p += "\\dir";
             return p;
         }()},
        {"control bytes", "\x01\x02\x1b[0m\x7f"},
        {"FF bytes", "\xff\xfe"},
        {"an equals sign", "=<data>"},
        {"blanks", "   "},
        {"the root", "\\"},
        {"DOS separators", "<data>\\..\\data"},
        {"a drive letter", "C:\\DATA"},
        {"the target file itself", "<data>\\" + kTargetFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList("line\r\n");
        s.WriteTarget(MakeTargetRecord());
        std::string rl = c.rl;
        for (size_t at; (at = rl.find("<data>")) != std::string::npos;)
            rl.replace(at, 6, s.DataDir());
        s.env["RL"] = rl;
        auto before = Snapshot(s);
        RunResult r = s.Run();
        ExpectOwnEnd(s, r, before);
    }
}

SHARED_SCENARIO(BadInput, CrowdedEnvironment) {
    // The variable far down a large environment is still found.
    Scenario s;
    s.WriteList("line\r\n");
    s.WriteTarget(MakeTargetRecord());
    for (int i = 0; i < 200; i++)
        s.env["FILLER" + std::to_string(i)] = std::string(100, 'f');
    s.env["RM"] = "nowhere";
    s.env["R"] = "nowhere";
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_EQ(SlotText(s.Target()), "line");
}

} // namespace
