// Whatever bytes the list holds and whatever the environment says, a run ends
// on one of its own ends on every build: no crash, no hang, nothing written
// but the text field and the stored index, no file left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/catalogue_texts.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

const std::string kStore = "DATA\\STORE.DAT";
const std::set<std::string> kLaidOut = {kListFileName, "DATA", kStore};

struct WrittenCase {
    const char* what;
    std::string list;
    std::string index;
    std::string written;
};

// The list's line `index` written over a fresh record, and nothing else left.
CrossScenario Written(const WrittenCase& c) {
    CrossScenario s;
    s.name = c.what;
    s.list = c.list;
    const std::string before = MakeTargetRecord();
    s.files[kStore] = before;
    s.args = {c.index};
    s.expect.exitCode = 0;
    s.expect.screen = GoldenScreen("completion");
    s.expect.target = WithSlotText(before, c.written);
    s.expect.folderHolds = kLaidOut;
    s.expect.ownEnd = true;
    return s;
}

std::vector<CrossScenario> AllWritten(const std::vector<WrittenCase>& cases) {
    std::vector<CrossScenario> s;
    for (const WrittenCase& c : cases)
        s.push_back(Written(c));
    return s;
}

} // namespace

CROSS_BUILD_CASES(BadInput, OddBytesInTheList) {
    RunCrossCases(AllWritten({
        {"NUL bytes", std::string("\0\0a\0\r\n", 6), "1", "**a*"},
        {"FF bytes", "\xff\xfe\xff\r\n", "1", "\xff\xfe\xff"},
        {"control characters", "\x1b[2J\x07\x08\r\n", "1", "*[2J**"},
        {"bytes 01h to 1Fh but LF, CR and Ctrl-Z",
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09"
                     "\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14"
                     "\x15\x16\x17\x18\x19\x1b\x1c\x1d\x1e\x1f"),
         "1", std::string(28, '*')},
    }));
}

CROSS_BUILD_CASES(BadInput, LongLinesAndLongLists) {
    // Four times 64 KiB: a line end on a 16-bit boundary and on every build's block's,
    // after a line that no 16-bit length or position can hold.
    const std::string longLine(4 << 16, 'm');
    // Over 2 x 65536 lines of two to three bytes, one in a hundred usable: their
    // ends fall on every place in every build's block, and no 16-bit
    // count holds them.
    std::string manyLines;
    for (int i = 0; i < (2 << 16) + 100; i++)
        manyLines += i % 100 == 1 ? "line " + std::to_string(i) + "\r\n" : i % 2 ? ";\r\n" : "\r\n";
    RunCrossCases(AllWritten({
        {"one line of 256 KiB, then another", longLine + "\r\nnext\r\n", "2", "next"},
        {"one line of 256 KiB without a line end", longLine, "1", std::string(60, 'm')},
        {"131,172 lines, the index beyond them all", manyLines, "32766", "line 1"},
        {"256 KiB of empty LF lines, then a usable one", std::string(4 << 16, '\n') + "last\n", "1",
         "last"},
    }));
}

CROSS_BUILD_CASES(BadInput, OddEnvironmentValues) {
    struct Case {
        const char* what;
        std::string rl; // "<data>" stands for the data directory's absolute path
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
        {"DOS separators", "<data>\\..\\DATA"},
        {"a drive letter", "C:\\DATA"},
        {"the target file itself", "<data>\\" + kTargetFileName},
    };
    std::vector<CrossScenario> all;
    for (const Case& c : cases) {
        CrossScenario s;
        s.name = c.what;
        s.list = "line\r\n";
        s.files[kStore] = MakeTargetRecord();
        s.placedIn = [rl = c.rl](CrossScenario& placed, const std::string& folder) {
            std::string value = rl;
            for (size_t at; (at = value.find("<data>")) != std::string::npos;)
                value.replace(at, 6, folder + "/DATA");
            placed.targetDir = value;
        };
        s.expect.ownEnd = true;
        s.expect.folderHolds = kLaidOut;
        s.notOnDos = "a DOS environment holds far less, and no host path";
        s.notComparedOnWindows =
            "a value with no exact form in the OEM code page is no value on Windows, and Wine "
            "passes bytes that are no UTF-8 on as substitutes";
        all.push_back(s);
    }
    RunCrossCases(all);
}

CROSS_BUILD_CASES(BadInput, CrowdedEnvironment) {
    // The variable far down a large environment is still found.
    CrossScenario s;
    s.name = "200 variables of 100 characters, RM and R";
    s.list = "line\r\n";
    s.files[kStore] = MakeTargetRecord();
    for (int i = 0; i < 200; i++)
        s.env["FILLER" + std::to_string(i)] = std::string(100, 'f');
    s.env["RM"] = "nowhere";
    s.env["R"] = "nowhere";
    s.placedIn = [](CrossScenario& placed, const std::string& folder) {
        placed.targetDir = folder + "/DATA";
    };
    s.expect.exitCode = 0;
    s.expect.screen = GoldenScreen("completion");
    s.expect.text = "line";
    s.notOnDos = "a DOS environment holds far less, and no host path";
    RunCrossCases({s});
}
