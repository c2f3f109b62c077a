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
#include "support/elfsymbol.h"

namespace fs = std::filesystem;

namespace {

const std::string kLauncher = ROTLINE_WIN64_TOOLS "/launch.exe";
// What a run of rotline.exe moves aside begins so (src/platform/win32/image.cpp).
const std::string kMovedAsideMark = ".~rotline-";

// Scenarios whose ends differ between the builds by design: there only the
// Windows run is made, and the scenario's own checks hold for it alone.
const std::map<std::string, std::string> kWindowsOnly = {
    {"BadInput.OddEnvironmentValues",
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
    return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

fs::perms PermsOf(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// The twin folder made to hold what the scenario's holds, the programs aside:
// the same files, folders, links and FIFOs, with the same permissions.
void Mirror(const Scenario& s, const Twin& twin) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(twin.dir.path())) {
        if (entry.path() == twin.program())
            continue;
        for (const auto& inner : fs::recursive_directory_iterator(entry.path(), ignored))
            fs::permissions(inner.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(entry.path());
    }
    std::vector<std::pair<fs::path, fs::perms>> folders;
    for (auto it = fs::recursive_directory_iterator(s.dir.path());
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& from = it->path();
        if (from == s.Exe())
            continue;
        fs::path to = twin.dir.path() / fs::relative(from, s.dir.path());
        fs::file_status status = fs::symlink_status(from);
        if (fs::is_symlink(status)) {
            fs::create_symlink(
                Replaced(fs::read_symlink(from).string(), s.dir.path(), twin.dir.path()), to);
        } else if (fs::is_directory(status)) {
            fs::create_directory(to);
            folders.emplace_back(to, status.permissions());
        } else if (fs::is_fifo(status)) {
            mkfifo(to.c_str(), 0600);
            fs::permissions(to, status.permissions());
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(from, to);
            fs::permissions(to, status.permissions());
        }
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        fs::permissions(folder->first, folder->second);
    fs::permissions(twin.program(), PermsOf(s.Exe()));
    fs::permissions(twin.dir.path(), PermsOf(s.dir.path()));
}

struct Entry {
    std::string kind, bytes;
    fs::perms perms;
    bool operator==(const Entry& other) const {
        return kind == other.kind && bytes == other.bytes && perms == other.perms;
    }
};

// What a folder holds after a run, but for the program, the screen dump and
// the fault trace, whose lines name host paths.
std::map<std::string, Entry> Contents(const std::string& dir, const std::string& program,
                                      const std::vector<std::string>& skipped) {
    std::map<std::string, Entry> contents;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        if (path == program ||
            std::find(skipped.begin(), skipped.end(), path.string()) != skipped.end())
            continue;
        fs::file_status status = fs::symlink_status(path);
        Entry entry{"other", "", status.permissions()};
        if (fs::is_symlink(status)) {
            entry = {"link", fs::read_symlink(path).string(), status.permissions()};
        } else if (fs::is_directory(status)) {
            entry.kind = "folder";
        } else if (fs::is_regular_file(status)) {
            entry.kind = "file";
            entry.bytes = ReadWholeFile(path.string());
        }
        contents[fs::relative(path, dir).string()] = entry;
    }
    return contents;
}

void ExpectSameContents(const std::map<std::string, Entry>& onWindows,
                        const std::map<std::string, Entry>& onLinux) {
    for (const auto& [name, entry] : onWindows) {
        auto other = onLinux.find(name);
        if (other == onLinux.end())
            ADD_FAILURE() << name << " is left by the Windows build only";
        else if (!(other->second == entry))
            ADD_FAILURE() << name << " differs: a " << entry.kind << " of " << entry.bytes.size()
                          << " bytes from Windows, a " << other->second.kind << " of "
                          << other->second.bytes.size() << " bytes from Linux";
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

// Output as both builds say it: the run-time error's place in the code and a
// host path of the program's own are the builds' own.
std::string Comparable(const std::string& out) {
    static const std::regex kCodePlace("at [0-9A-F]{4}:[0-9A-F]{4}\\.");
    static const std::regex kStoredIn("(could not be stored in ).*");
    std::string text = std::regex_replace(out, kCodePlace, "at <place>.");
    return std::regex_replace(text, kStoredIn, "$1<program>");
}

void ExpectSameScreens(const std::string& windowsDump, const std::string& linuxDump) {
    bool onWindows = FileExists(windowsDump), onLinux = FileExists(linuxDump);
    EXPECT_EQ(onWindows, onLinux) << "a screen dump from one build only";
    if (!onWindows || !onLinux)
        return;
    ScreenDump w = ParseScreenDump(ReadWholeFile(windowsDump));
    ScreenDump l = ParseScreenDump(ReadWholeFile(linuxDump));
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

std::string JoinedArguments(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& arg : args)
        tail += (tail.empty() ? "" : " ") + arg;
    return tail;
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

RunResult RunOnBothBuilds(const Scenario& s, const RunOptions& options) {
    const std::string test = CurrentTestName();
    const bool compared = kWindowsOnly.count(test) == 0;
    Twin& twin = TwinOf(s);
    if (compared)
        Mirror(s, twin);

    WinEnd end = RunLaunched(s.Exe(), options, false);
    TakeAwayMovedAside(s);
    RunResult result;
    result.exitCode = end.exitCode;
    result.out = end.out;
    if (!compared)
        return result;

    SCOPED_TRACE("rotline.exe beside the Linux build");
    RunOptions onLinux = options;
    for (auto& [name, value] : onLinux.env)
        value = Replaced(value, s.dir.path(), twin.dir.path());
    onLinux.cwd = Replaced(options.cwd, s.dir.path(), twin.dir.path());
    RunResult other = RunProgram(twin.program(), onLinux);

    EXPECT_EQ(result.exitCode, other.exitCode) << "Windows:\n"
                                               << result.out << "\nLinux:\n"
                                               << other.out;
    EXPECT_EQ(Comparable(result.out), Comparable(other.out));
    auto setting = [&](const char* name) {
        auto found = options.env.find(name);
        return found == options.env.end() ? std::string() : found->second;
    };
    const std::string dump = setting("ROTLINE_SCREEN_DUMP");
    ExpectSameScreens(dump, Replaced(dump, s.dir.path(), twin.dir.path()));
    const std::string trace = setting("ROTLINE_FAULT_TRACE");
    auto inTwin = [&](const std::string& path) {
        return Replaced(path, s.dir.path(), twin.dir.path());
    };
    ExpectSameContents(Contents(s.dir.path(), s.Exe(), {dump, trace}),
                       Contents(twin.dir.path(), twin.program(), {inTwin(dump), inTwin(trace)}));
    EXPECT_EQ(StoredIndex(s.Exe(), IndexOffset(s.program, true)),
              StoredIndex(twin.program(), IndexOffset(twin.linuxBuild, false)))
        << "the builds stored different indexes";
    return result;
}
