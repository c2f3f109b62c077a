#include "twin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "harness/peimage.h"
#include "harness/wine.h"
#include "support/bytes.h"
#include "support/elfsymbol.h"

namespace fs = std::filesystem;

namespace {

const std::string kLauncher = ROTLINE_WIN64_TOOLS "/launch.exe";
// What a run of rotline.exe moves aside begins so (src/platform/win32/image.cpp).
const std::string kMovedAsideMark = ".~rotline-";

// Scenarios whose ends differ between the builds by design: there only the
// Windows run is made, and the scenario's own checks hold for it alone.
const std::map<std::string, std::string> kWindowsOnly = {
    {"BadInputOnEveryBuild.OddEnvironmentValues",
     "a value with no exact form in the OEM code page is no value on Windows, and Wine "
     "passes bytes that are no UTF-8 on as substitutes"},
};

std::string CurrentTestName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? "" : std::string(test->test_suite_name()) + "." + test->name();
}

// The Linux build standing beside each Windows one.
std::string LinuxBuildOf(const std::string& windowsBuild) {
    return windowsBuild == ROTLINE_SHIPPED_BIN ? ROTLINE_LINUX_SHIPPED_BIN : ROTLINE_LINUX_BIN;
}

// The Linux build's copy for a scenario, in a folder of its own, where it
// keeps its index from run to run.
struct Twin {
    ScratchDir dir;
    std::string linuxBuild;
    std::string program() const {
        return dir.file("rotline");
    }
};

Twin& TwinOf(const Scenario& s) {
    static std::map<std::string, std::unique_ptr<Twin>> twins;
    std::unique_ptr<Twin>& twin = twins[s.dir.path()];
    if (!twin) {
        twin = std::make_unique<Twin>();
        twin->linuxBuild = LinuxBuildOf(s.program);
        CopyFile(twin->linuxBuild, twin->program());
    }
    return *twin;
}

uint64_t IndexOffset(const std::string& build, bool onWindows) {
    static std::map<std::string, uint64_t> offsets;
    auto found = offsets.find(build);
    if (found != offsets.end())
        return found->second;
    uint64_t offset = onWindows ? FileOffsetOfRva(build, SymbolRva(build, "RotationIndex"))
                                : FindElfSymbol(build, "RotationIndex").fileOffset;
    return offsets[build] = offset;
}

int StoredIndex(const std::string& program, uint64_t offset) {
    std::string bytes = ReadWholeFile(program);
    if (offset + 2 > bytes.size())
        return -1;
    return static_cast<int>(LittleEndianAt(bytes, offset, 2));
}

struct Entry {
    fs::file_type kind;
    std::string bytes; // a file's, or a link's target
    fs::perms perms;
    bool operator==(const Entry& other) const {
        return kind == other.kind && bytes == other.bytes && perms == other.perms;
    }
};

// What the scenario's folder holds, the Windows program aside: every file,
// folder, link and FIFO with its permissions, by its path in the folder.
using Contents = std::map<std::string, Entry>;

Contents ContentsOf(const Scenario& s) {
    Contents contents;
    for (auto it = fs::recursive_directory_iterator(s.dir.path());
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        if (path == s.Exe())
            continue;
        fs::file_status status = fs::symlink_status(path);
        Entry entry{status.type(), "", status.permissions()};
        if (fs::is_symlink(status))
            entry.bytes = fs::read_symlink(path).string();
        else if (fs::is_regular_file(status))
            entry.bytes = ReadWholeFile(path.string());
        contents[fs::relative(path, s.dir.path()).string()] = entry;
    }
    return contents;
}

// The folder made to hold contents again, and no more but the program.
void Restore(const Scenario& s, const Contents& contents) {
    std::error_code ignored;
    fs::permissions(s.dir.path(), fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::directory_iterator(s.dir.path())) {
        if (entry.path() == s.Exe())
            continue;
        for (const auto& inner : fs::recursive_directory_iterator(entry.path(), ignored))
            fs::permissions(inner.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(entry.path());
    }
    // Parents come before what they hold; folders get their permissions last.
    for (const auto& [name, entry] : contents) {
        fs::path path = fs::path(s.dir.path()) / name;
        if (entry.kind == fs::file_type::symlink) {
            fs::create_symlink(entry.bytes, path);
        } else if (entry.kind == fs::file_type::directory) {
            fs::create_directory(path);
            continue;
        } else if (entry.kind == fs::file_type::fifo) {
            mkfifo(path.c_str(), 0600);
        } else if (entry.kind == fs::file_type::regular) {
            WriteWholeFile(path.string(), entry.bytes);
        }
        fs::permissions(path, entry.perms, fs::perm_options::replace | fs::perm_options::nofollow,
                        ignored);
    }
    for (auto entry = contents.rbegin(); entry != contents.rend(); ++entry)
        if (entry->second.kind == fs::file_type::directory)
            fs::permissions(fs::path(s.dir.path()) / entry->first, entry->second.perms);
}

void ExpectSameContents(Contents onWindows, Contents onLinux,
                        const std::vector<std::string>& skipped) {
    for (const std::string& name : skipped) {
        onWindows.erase(name);
        onLinux.erase(name);
    }
    for (const auto& [name, entry] : onWindows) {
        auto other = onLinux.find(name);
        if (other == onLinux.end())
            ADD_FAILURE() << name << " is left by the Windows build only";
        else if (!(other->second == entry))
            ADD_FAILURE() << name << " differs: " << entry.bytes.size() << " bytes, permissions "
                          << std::oct << static_cast<unsigned>(entry.perms) << " from Windows, "
                          << std::dec << other->second.bytes.size() << " bytes, permissions "
                          << std::oct << static_cast<unsigned>(other->second.perms) << " from Linux"
                          << std::dec;
    }
    for (const auto& [name, entry] : onLinux)
        if (onWindows.count(name) == 0)
            ADD_FAILURE() << name << " is left by the Linux build only";
}

// The image moved aside by the run: at most one, and it goes.
void TakeAwayMovedAside(const Scenario& s) {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(fs::path(s.Exe()).parent_path()))
        if (entry.path().filename().string().rfind(kMovedAsideMark, 0) == 0)
            aside.push_back(entry.path());
    EXPECT_LE(aside.size(), 1u) << "more than one file beside the program after a run";
    for (const fs::path& path : aside)
        fs::remove(path);
}

// Output as both builds say it: the run-time error's place in the code is the
// builds' own, and so are the words of the line on standard error (paths as
// each system spells them, each system's reasons), which the error line
// tests check for each build. That the line comes, and where, is the same.
std::string Comparable(const std::string& out) {
    static const std::regex kCodePlace("at [0-9A-F]{4}:[0-9A-F]{4}\\.");
    static const std::regex kEndLine("rotline: (?!Runtime error)[^\n]*");
    std::string text = std::regex_replace(out, kCodePlace, "at <place>.");
    return std::regex_replace(text, kEndLine, "rotline: <its words>");
}

void ExpectSameScreens(const Contents& onWindows, const Contents& onLinux,
                       const std::string& dump) {
    auto windowsDump = onWindows.find(dump), linuxDump = onLinux.find(dump);
    bool fromWindows = windowsDump != onWindows.end(), fromLinux = linuxDump != onLinux.end();
    EXPECT_EQ(fromWindows, fromLinux) << "a screen dump from one build only";
    if (!fromWindows || !fromLinux)
        return;
    ScreenDump w = ParseScreenDump(windowsDump->second.bytes);
    ScreenDump l = ParseScreenDump(linuxDump->second.bytes);
    EXPECT_EQ(w.columns, l.columns);
    EXPECT_EQ(w.rows, l.rows);
    EXPECT_EQ(w.segment, l.segment);
    EXPECT_EQ(w.cursorColumn, l.cursorColumn);
    EXPECT_EQ(w.cursorRow, l.cursorRow);
    if (w.cells == l.cells || w.columns != l.columns || w.rows != l.rows) {
        EXPECT_TRUE(w.cells == l.cells);
        return;
    }
    for (int row = 0; row < w.rows; row++)
        for (int column = 0; column < w.columns; column++)
            if (w.Char(column, row) != l.Char(column, row) ||
                w.Attr(column, row) != l.Attr(column, row)) {
                ADD_FAILURE() << "first differing cell (" << column << ", " << row
                              << "): Windows row \"" << w.Row(row) << "\", Linux row \""
                              << l.Row(row) << "\"";
                return;
            }
}

// The arguments joined by blanks, as the Linux build's command tail, in the
// launcher's hexadecimal.
std::string JoinedArguments(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& arg : args)
        tail += (tail.empty() ? "" : " ") + arg;
    std::string hex;
    for (unsigned char c : tail) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 0xF];
    }
    return hex;
}

WinEnd RunLaunched(const std::string& program, const RunOptions& options, bool asNobody) {
    WinRun run;
    run.args = {WindowsPath(program)};
    run.env = options.env;
    run.env["ROTLINE_LAUNCH_TAIL"] = JoinedArguments(options.args);
    run.cwd = options.cwd;
    run.timeoutSeconds = std::max(3 * options.timeoutSeconds, 60);
    run.asNobody = asNobody;
    return RunWindowsProgram(kLauncher, run);
}

} // namespace

RunResult RunOnWindows(const Scenario& s, const std::string& program,
                       const std::vector<std::string>& args, bool asNobody) {
    auto dump = s.env.find("ROTLINE_SCREEN_DUMP");
    if (dump != s.env.end())
        fs::remove(dump->second);
    RunOptions options;
    options.cwd = s.dir.path();
    options.args = args;
    options.env = s.env;
    WinEnd end = RunLaunched(program, options, asNobody);
    RunResult result;
    result.exitCode = end.exitCode;
    result.out = end.out;
    return result;
}

void StoreIndexOnBothBuilds(const Scenario& s, uint16_t value) {
    auto store = [value](const std::string& program, uint64_t offset) {
        std::string bytes = ReadWholeFile(program);
        ASSERT_LE(offset + 2, bytes.size());
        PutLittleEndian(bytes, offset, value, 2);
        WriteWholeFile(program, bytes);
    };
    store(s.Exe(), IndexOffset(s.program, true));
    if (kWindowsOnly.count(CurrentTestName()) == 0) {
        Twin& twin = TwinOf(s);
        store(twin.program(), IndexOffset(twin.linuxBuild, false));
    }
}

// The Linux build runs first, in the scenario's own folder, and what it left
// is taken down; then the folder is as before and the Windows build runs there.
// Both see the same paths, so that a path on a screen reads the same.
RunResult RunOnBothBuilds(const Scenario& s, const RunOptions& options) {
    const bool compared = kWindowsOnly.count(CurrentTestName()) == 0;
    RunResult onLinux;
    Contents afterLinux;
    int linuxIndex = 0;
    if (compared) {
        Twin& twin = TwinOf(s);
        fs::permissions(twin.program(), fs::symlink_status(s.Exe()).permissions());
        Contents before = ContentsOf(s);
        onLinux = RunProgram(twin.program(), options);
        afterLinux = ContentsOf(s);
        linuxIndex = StoredIndex(twin.program(), IndexOffset(twin.linuxBuild, false));
        Restore(s, before);
    }

    WinEnd end = RunLaunched(s.Exe(), options, false);
    TakeAwayMovedAside(s);
    RunResult result;
    result.exitCode = end.exitCode;
    result.out = end.out;
    if (!compared)
        return result;

    SCOPED_TRACE("rotline.exe beside the Linux build");
    EXPECT_EQ(result.exitCode, onLinux.exitCode) << "Windows:\n"
                                                 << result.out << "\nLinux:\n"
                                                 << onLinux.out;
    EXPECT_EQ(Comparable(result.out), Comparable(onLinux.out));
    auto inFolder = [&](const char* setting) {
        auto found = options.env.find(setting);
        return found == options.env.end()
                   ? std::string()
                   : fs::path(found->second).lexically_relative(s.dir.path()).string();
    };
    Contents afterWindows = ContentsOf(s);
    const std::string dump = inFolder("ROTLINE_SCREEN_DUMP");
    ExpectSameScreens(afterWindows, afterLinux, dump);
    ExpectSameContents(afterWindows, afterLinux, {dump, inFolder("ROTLINE_FAULT_TRACE")});
    EXPECT_EQ(StoredIndex(s.Exe(), IndexOffset(s.program, true)), linuxIndex)
        << "the builds stored different indexes";
    return result;
}

const ScenarioRunner kScenarioRunner = {"rotline.exe", true, RunOnBothBuilds,
                                        StoreIndexOnBothBuilds};
