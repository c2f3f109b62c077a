// The target file on every build: finding it through RL, the record's
// version, the text field, and every failure before the write, each leaving
// the file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/catalogue_texts.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

const std::string kStore = "DATA\\STORE.DAT";
const std::string kHostPath = "the folder is named by its host path";

std::string VersionBytes(std::string record, uint8_t low, uint8_t high) {
    record[kVersionAt] = static_cast<char>(low);
    record[kVersionAt + 1] = static_cast<char>(high);
    return record;
}

// RL as the absolute path of the folder's DATA with tail after it.
void NameDataBy(CrossScenario& s, const std::string& tail) {
    s.placedIn = [tail](CrossScenario& placed, const std::string& folder) {
        placed.targetDir = folder + "/DATA" + tail;
    };
    s.notOnDos = kHostPath;
}

void ExpectCompletion(CrossExpect& e, const std::string& text) {
    e.exitCode = 0;
    e.screen = GoldenScreen("completion");
    e.text = text;
}

void ExpectError(CrossExpect& e, const std::string& message) {
    e.exitCode = 1;
    e.screen = ErrorScreen(message);
    e.targetUnchanged = true;
    e.programUnchanged = true;
}

// A folder under DATA whose absolute path is exactly `length` characters, by
// DOS path relative to the scenario's folder.
std::string FolderOfLength(const std::string& folder, size_t length) {
    const std::string data = folder + "/DATA/";
    return "DATA\\" + std::string(length - data.size(), 'd');
}

std::string Absolute(const std::string& folder, std::string dosPath) {
    std::replace(dosPath.begin(), dosPath.end(), '\\', '/');
    return folder + "/" + dosPath;
}

} // namespace

CROSS_BUILD_CASES(Target, WritesOnlyTheTextFieldOfRecordZero) {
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
    std::vector<CrossScenario> all;
    for (const Case& c : cases) {
        CrossScenario& s = all.emplace_back();
        s.name = c.what;
        s.list = c.line + "\r\n";
        s.files[kStore] = c.file;
        s.args = {"1"};
        ExpectCompletion(s.expect, c.written);
        s.expect.target = WithSlotText(c.file, c.written);
    }
    RunCrossCases(all);
}

CROSS_BUILD_CASES(Target, DirectoryValueIsTakenAsFound) {
    // A trailing backslash gives two in a row; the host takes them as one separator.
    CrossScenario s;
    s.name = "RL with a trailing backslash";
    s.list = "line\r\n";
    s.files[kStore] = MakeTargetRecord();
    NameDataBy(s, "\\");
    ExpectCompletion(s.expect, "line");
    RunCrossCases({s});
}

CROSS_BUILD_CASES(Target, EachFailureBeforeTheWriteShowsItsMessageAndChangesNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> file; // none: no target file at all
        // RL: none leaves it out; "<data>" starts the absolute path of DATA.
        std::optional<std::string> rl;
        std::string message; // "<path>" stands for the path tried
        std::string notOnDos;
    };
    const std::string rec = MakeTargetRecord(512, "untouched");
    const std::string kPathTried = "<path>", kData = "<data>";
    const Case cases[] = {
        {"RL absent", rec, std::nullopt, MissingVariableMessage(), ""},
        {"RL empty", rec, "", MissingVariableMessage(),
         "SET RL= takes RL out of DOS's environment"},
        {"version 511", VersionBytes(rec, 0xFF, 0x01), "DATA", OldFormatMessage(), ""},
        {"version 2 (512 big-endian)", VersionBytes(rec, 0x02, 0x00), "DATA", OldFormatMessage(),
         ""},
        {"version 0", VersionBytes(rec, 0, 0), "DATA", OldFormatMessage(), ""},
        {"6,330 bytes", rec.substr(0, kRecordSize - 1), "DATA", TargetFailure("MsgReadFail"), ""},
        {"empty file", "", "DATA", TargetFailure("MsgReadFail"), ""},
        {"no target file", std::nullopt, kData, FirstOpenMessage(kPathTried), kHostPath},
        {"RL names no directory", rec, kData + "/nowhere", FirstOpenMessage(kPathTried), kHostPath},
        {"trailing backslash shows twice", rec, kData + "/nowhere\\", FirstOpenMessage(kPathTried),
         kHostPath},
    };
    std::vector<CrossScenario> all;
    for (const Case& c : cases) {
        CrossScenario& s = all.emplace_back();
        s.name = c.what;
        s.list = "line\r\n";
        if (c.file)
            s.files[kStore] = *c.file;
        else
            s.folders = {"DATA"};
        s.targetDir = c.rl;
        ExpectError(s.expect, c.message);
        s.expect.folderHolds = {kListFileName, "DATA"};
        if (c.file)
            s.expect.folderHolds->insert(kStore);
        s.notOnDos = c.notOnDos;
        if (!c.rl || c.rl->rfind(kData, 0) != 0)
            continue;
        s.placedIn = [kPathTried, message = c.message](CrossScenario& placed,
                                                       const std::string& folder) {
            const std::string rl = folder + "/DATA" + placed.targetDir->substr(6);
            placed.targetDir = rl;
            std::string shown = message;
            const size_t at = shown.find(kPathTried);
            if (at != std::string::npos)
                shown.replace(at, kPathTried.size(), rl + "\\" + kTargetFileName);
            placed.expect.screen = ErrorScreen(shown);
        };
    }
    RunCrossCases(all);
}

CROSS_BUILD_CASES(Target, PathOfTheLongestLengthIsOpened) {
    CrossScenario s;
    s.name = "a path of 255 characters";
    s.list = "line\r\n";
    s.notOnDos = kHostPath;
    s.placedIn = [](CrossScenario& placed, const std::string& folder) {
        const std::string dir = FolderOfLength(folder, 255 - 1 - kTargetFileName.size());
        placed.targetFile = dir + "\\" + kTargetFileName;
        EXPECT_EQ(Absolute(folder, placed.targetFile).size(), 255u);
        placed.files[placed.targetFile] = MakeTargetRecord();
        placed.targetDir = Absolute(folder, dir);
    };
    ExpectCompletion(s.expect, "line");
    RunCrossCases({s});
}

CROSS_BUILD_CASES(Target, PathTooLongIsRefusedNotCutShort) {
    CrossScenario s;
    s.name = "a path of 256 characters";
    s.list = "line\r\n";
    s.notOnDos = kHostPath;
    s.placedIn = [](CrossScenario& placed, const std::string& folder) {
        const std::string name = kTargetFileName;
        const std::string dir = FolderOfLength(folder, 255 - name.size());
        // The whole path, and the file that a path cut to 255 characters would name.
        placed.targetFile = dir + "\\" + name;
        placed.files[placed.targetFile] = MakeTargetRecord();
        placed.files[dir + "\\" + name.substr(0, name.size() - 1)] = MakeTargetRecord();
        placed.targetDir = Absolute(folder, dir);
        ExpectError(placed.expect,
                    FirstOpenMessage((*placed.targetDir + "\\" + name).substr(0, 255)));
    };
    s.expect.ownEnd = true; // neither file changed
    RunCrossCases({s});
}

CROSS_BUILD_CASES(Target, ValueBeyondTheStringIsRefused) {
    CrossScenario s;
    s.name = "RL of the data folder and 300 more characters";
    s.list = "line\r\n";
    s.files[kStore] = MakeTargetRecord();
    s.notOnDos = kHostPath;
    s.placedIn = [](CrossScenario& placed, const std::string& folder) {
        const std::string value = folder + "/DATA/" + std::string(300, 'v');
        placed.targetDir = value;
        ExpectError(
            placed.expect,
            FirstOpenMessage((value.substr(0, 255) + "\\" + kTargetFileName).substr(0, 255)));
    };
    RunCrossCases({s});
}

namespace {

// Variables named to sort, and so to come, before RL, filling about `bytes` of
// the environment in entries of `size` bytes each.
void PutFillerAhead(CrossScenario& s, size_t bytes, size_t size) {
    for (size_t i = 0; i * size < bytes; i++) {
        char name[16];
        snprintf(name, sizeof name, "A%07zu", i);
        s.env[name] = std::string(size - strlen(name) - 2, 'f');
    }
}

} // namespace

CROSS_BUILD_CASES(Target, RLIsFoundBehindAnyEnvironmentTheKernelTakes) {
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
    std::vector<CrossScenario> all;
    for (const Case& c : cases) {
        CrossScenario& s = all.emplace_back();
        s.name = c.what;
        s.list = "line\r\n";
        s.files[kStore] = MakeTargetRecord();
        PutFillerAhead(s, c.bytes, c.size);
        if (!c.longValue) {
            NameDataBy(s, "");
            // Stored too: the program's own path still follows the emulated block.
            ExpectCompletion(s.expect, "line");
        } else {
            s.placedIn = [](CrossScenario& placed, const std::string& folder) {
                const std::string data = folder + "/DATA";
                const std::string value = data + "/" + std::string(300 - data.size() - 1, 'v');
                placed.targetDir = value;
                ExpectError(placed.expect,
                            FirstOpenMessage(
                                (value.substr(0, 255) + "\\" + kTargetFileName).substr(0, 255)));
            };
        }
        s.notOnDos = "a DOS environment holds far less, and no host path";
    }
    RunCrossCases(all);
}
