#include "twin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "harness/winbuild.h"
#include "support/cross_scenario.h"

namespace fs = std::filesystem;

namespace {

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

// What the scenario's folder holds, the Windows program aside.
FolderContents ContentsOf(const Scenario& s) {
    return ReadFolder(s.dir.path(), {fs::relative(s.Exe(), s.dir.path()).string()});
}

// The folder made to hold contents again, and no more but the program.
void Restore(const Scenario& s, const FolderContents& contents) {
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

// One build's end of a run in the scenario's folder: the screen dump and the
// fault trace, when the run was given them there, are no files of the scenario.
BuildEnd EndOf(const std::string& build, const RunResult& result, FolderContents contents,
               const std::string& dump, const std::string& trace, int storedIndex) {
    BuildEnd end;
    end.build = build;
    end.exitCode = result.exitCode;
    end.output = result.out;
    end.storedIndex = storedIndex;
    auto found = contents.find(dump);
    if (found != contents.end())
        end.screen = ParseScreenDump(found->second.bytes);
    contents.erase(dump);
    contents.erase(trace);
    end.files = std::move(contents);
    return end;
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
    PutStoredIndex(s.Exe(), IndexOffsetOf(s.program, true), value);
    if (kWindowsOnly.count(CurrentTestName()) == 0) {
        Twin& twin = TwinOf(s);
        PutStoredIndex(twin.program(), IndexOffsetOf(twin.linuxBuild, false), value);
    }
}

// The Linux build runs first, in the scenario's own folder, and what it left
// is taken down; then the folder is as before and the Windows build runs there.
// Both see the same paths, so that a path on a screen reads the same.
RunResult RunOnBothBuilds(const Scenario& s, const RunOptions& options) {
    const bool compared = kWindowsOnly.count(CurrentTestName()) == 0;
    RunResult onLinux;
    FolderContents afterLinux;
    int linuxIndex = 0;
    if (compared) {
        Twin& twin = TwinOf(s);
        fs::permissions(twin.program(), fs::symlink_status(s.Exe()).permissions());
        FolderContents before = ContentsOf(s);
        onLinux = RunProgram(twin.program(), options);
        afterLinux = ContentsOf(s);
        linuxIndex = StoredIndexOf(twin.program(), IndexOffsetOf(twin.linuxBuild, false));
        Restore(s, before);
    }

    WinEnd end = RunLaunched(s.Exe(), options, false);
    TakeAwayMovedAside(fs::path(s.Exe()).parent_path().string());
    RunResult result;
    result.exitCode = end.exitCode;
    result.out = end.out;
    if (!compared)
        return result;

    auto inFolder = [&](const char* setting) {
        auto found = options.env.find(setting);
        return found == options.env.end()
                   ? std::string()
                   : fs::path(found->second).lexically_relative(s.dir.path()).string();
    };
    const std::string dump = inFolder("ROTLINE_SCREEN_DUMP");
    const std::string trace = inFolder("ROTLINE_FAULT_TRACE");
    ExpectSameEnds(EndOf("Linux", onLinux, afterLinux, dump, trace, linuxIndex),
                   EndOf("Windows", result, ContentsOf(s), dump, trace,
                         StoredIndexOf(s.Exe(), IndexOffsetOf(s.program, true))),
                   kShownByWindows);
    return result;
}

const ScenarioRunner kScenarioRunner = {"rotline.exe", true, RunOnBothBuilds,
                                        StoreIndexOnBothBuilds};
