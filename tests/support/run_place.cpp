/*
 * Sets up a directory with a copy of a program, its list and its target, runs the copy there, and
 * reads back what it left. The Run variants and Start all go through NextRun, which clears the old
 * screen dump and builds the directory, arguments and environment of the run. Screen, Trace,
 * Target and ExeBytes then read files from disk, so they show the state at the time of the call.
 * FindIndexPlace uses such a place to learn which two bytes of the program a run changes.
 */
#include "support/run_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/bytes.h"
#include "support/target_record.h"

namespace {

// An empty relative path means the scratch directory itself, so several parts of a layout can
// share one directory.
std::string Within(const ScratchDir& dir, const std::string& relative) {
    std::string path = relative.empty() ? dir.path() : dir.file(relative);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

RunPlace::RunPlace(const std::string& program, const PlaceLayout& layout, const std::string& at)
    : dir(at), programDir_(Within(dir, layout.programDir)), runDir_(Within(dir, layout.runDir)),
      dataDir_(Within(dir, layout.dataDir)), exeName_(layout.exeName) {
    CopyFile(program, Exe());
    chmod(Exe().c_str(), 0755);
    // Kept from before the first run, for comparison with the image that runs leave behind.
    original_ = ReadWholeFile(Exe());
    env["RL"] = dataDir_;
    PutScreenDumpAt(Aside("screen.dump"));
}

// The path and the variable change together: the program is told where to write, and HasScreen and
// Screen look in the same place.
void RunPlace::PutScreenDumpAt(const std::string& path) {
    dumpPath_ = path;
    env["ROTLINE_SCREEN_DUMP"] = path;
}

void RunPlace::WriteList(const std::string& bytes) const {
    WriteWholeFile(ListPath(), bytes);
}

void RunPlace::WriteTarget(const std::string& bytes) const {
    WriteWholeFile(TargetPath(), bytes);
}

std::string RunPlace::Target() const {
    return ReadWholeFile(TargetPath());
}

std::string RunPlace::ExeBytes() const {
    return ReadWholeFile(Exe());
}

std::set<std::string> RunPlace::Entries() const {
    // The :: is needed, as the member of the same name would otherwise hide the free function.
    return ::Entries(programDir_);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    // Lists files and directories directly in dir, without going down into them.
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

std::map<std::string, std::string>
RunPlace::Environment(const std::map<std::string, std::string>& extra) const {
    // A name in extra wins over the same name in env, for this one run.
    std::map<std::string, std::string> all = env;
    for (auto& [name, value] : extra)
        all[name] = value;
    return all;
}

RunOptions RunPlace::NextRun(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extra) const {
    // With the old dump gone, a dump found afterwards comes from this run. A screen still wanted
    // must be read before the next run is prepared.
    unlink(dumpPath_.c_str());
    RunOptions options;
    options.cwd = runDir_;
    options.args = args;
    // keepEnvironment stays false, so the program sees these variables and none of the test's own.
    options.env = Environment(extra);
    return options;
}

RunResult RunPlace::Run(const std::vector<std::string>& args, int timeoutSeconds) const {
    RunOptions options = NextRun(args, {});
    options.timeoutSeconds = timeoutSeconds;
    return RunProgram(Exe(), options);
}

RunResult RunPlace::RunWith(const std::map<std::string, std::string>& extra,
                            const std::vector<std::string>& args) const {
    return RunCopy(Exe(), args, extra);
}

RunResult RunPlace::RunApart(const std::vector<std::string>& args) const {
    RunOptions options = NextRun(args, {});
    options.separateError = true;
    return RunProgram(Exe(), options);
}

RunResult RunPlace::RunCopy(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& extra) const {
    return RunProgram(program, NextRun(args, extra));
}

pid_t RunPlace::Start(const std::map<std::string, std::string>& extra,
                      const std::vector<std::string>& args) const {
    return StartProgram(Exe(), NextRun(args, extra));
}

bool RunPlace::HasScreen() const {
    return FileExists(dumpPath_);
}

ScreenDump RunPlace::Screen() const {
    // Without a dump the result is a default ScreenDump, so a test that must tell the two apart
    // asks HasScreen.
    if (!HasScreen())
        return ScreenDump{};
    return ParseScreenDump(ReadWholeFile(dumpPath_));
}

std::vector<TracedOperation> RunPlace::Trace() const {
    return ReadFaultTrace(TracePath());
}

uint16_t RunPlace::StoredIndex(size_t offset) const {
    return WordAt(ExeBytes(), offset);
}

void RunPlace::StoreIndex(size_t offset, uint16_t value) const {
    // Reads the whole image, replaces two bytes and writes all of it back; the program should not
    // be running meanwhile.
    std::string image = ExeBytes();
    PutLittleEndian(image, offset, value, 2);
    WriteWholeFile(Exe(), image);
}

uint16_t WordAt(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(LittleEndianAt(bytes, at, 2));
}

IndexPlace FindIndexPlace(const std::string& program) {
    std::string list = "; a list for finding the index\r\n";
    for (int i = 1; i <= 300; i++)
        list += "line " + std::to_string(i) + "\r\n";
    RunPlace place(program, kSideBySide);
    place.WriteList(list);
    place.WriteTarget(MakeTargetRecord());
    RunResult run = place.Run({"255"});
    IndexPlace index;
    std::string before = place.OriginalExe(), after = place.ExeBytes();
    if (run.exitCode != 0 || before.size() != after.size()) {
        // ADD_FAILURE records the failure and goes on, so the caller still gets an IndexPlace, one
        // without found set here.
        ADD_FAILURE() << "the index run ended with " << run.exitCode << "\n" << run.out;
        return index;
    }
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); i++)
        if (before[i] != after[i])
            changed.push_back(i);
    // The run must leave 256, which is 0100h and lies in the file as the bytes 00 01. Both bytes
    // have to differ from the original, next to each other, with nothing else changed; one
    // differing byte alone would not show where the word begins.
    if (changed.size() != 2 || changed[1] != changed[0] + 1 || WordAt(after, changed[0]) != 256) {
        ADD_FAILURE() << "the index run changed " << changed.size() << " bytes";
        return index;
    }
    index.offset = changed[0];
    index.found = true;
    return index;
}
