// One scenario run through the builds the test binary links: the Linux build
// alone (the end-to-end tests), or beside it ROTLINE.EXE under DOSBox or
// rotline.exe under Wine, their ends compared. A scenario is declared, not
// scripted: the files laid out in its folder, the arguments, the environment,
// what each build sets up before the run, the runs that follow in the same
// folder, and what each run must end with on every build. Each build runs it
// in a folder of its own with its own copy of the program.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/fault_trace.h"
#include "support/screendump.h"

// What one run must end with on every build, beyond the builds ending alike.
struct CrossExpect {
    std::optional<int> exitCode;
    std::optional<ScreenDump> screen; // cell for cell, and the cursor
    // The target's bytes afterwards, or its text field alone.
    std::optional<std::string> target, text;
    bool targetUnchanged = false;  // the target's bytes as before the run
    bool programUnchanged = false; // the program's bytes as before the run
    // Where a build prints its lines there (DOS prints no screen and few lines):
    // the whole output, texts it holds and texts it never holds.
    std::optional<std::string> output;
    std::vector<std::string> outputHas, outputLacks;
    // Every entry the folder holds afterwards, folders too, by DOS path (the
    // program aside): no stray file is left.
    std::optional<std::set<std::string>> folderHolds;
    // Ended with 0, 1 or 2 on a screen, and changed nothing but record 0's text
    // field of the target and the program, those only by a run that ended with 0.
    bool ownEnd = false;
};

// A later run in the scenario's folder, after the files it names are rewritten.
struct CrossRun {
    std::vector<std::string> args;
    std::optional<std::string> list;          // ROTLINE.LST rewritten; none: as left
    std::map<std::string, std::string> files; // rewritten, by DOS path
    CrossExpect expect;
};

struct CrossScenario {
    std::string name;
    std::vector<std::string> args;                 // joined by blanks after the program's name
    std::optional<std::string> list;               // ROTLINE.LST; none: no such file
    std::optional<std::string> targetDir = "DATA"; // RL; none: not set
    std::map<std::string, std::string> files;      // more files, by DOS path relative to the folder
    std::vector<std::string> folders;              // more folders (empty ones), by DOS path
    std::optional<int16_t> index;     // the stored index before the run; none: as built
    bool programReadOnly = false;     // the program's copy without write permission
    std::vector<std::string> dosPrep; // batch lines before the run (DOS only)
    // Batch lines after the run (DOS only); the files *.DMP they leave go to dosDumps.
    std::vector<std::string> dosAfter;
    // The video hardware of the hosted builds, as the DOS machine has it.
    std::string hostedVideo = "adapter=vga,mode=3,cols=80,rows=25,cursor=0:0";
    // More environment of the hosted builds (DOS has room for little).
    std::map<std::string, std::string> env;
    std::string targetFile = "DATA\\STORE.DAT"; // the file expect.target and text look at
    CrossExpect expect;                         // of the first run
    std::vector<CrossRun> then;                 // the runs after it, in order
    // Why DOS does not run it; empty: DOS runs it too.
    std::string notOnDos;
    // Why the Windows build ends otherwise by design: it runs the scenario and
    // the expectations hold for its ends, which are not compared with Linux's.
    std::string notComparedOnWindows;
    // For a case that names its folder by an absolute path (RL, a file at a path
    // of an exact length, a screen that shows one): completes the scenario for
    // the folder a build runs in, as the build's paths name it. The two builds
    // of a comparison run in the same folder, one after the other.
    std::function<void(CrossScenario& s, const std::string& folder)> placedIn;
    // The fault hook's trace of each run kept, outside the folder (BuildEnd::trace).
    bool traced = false;
};

// The scenario as a build runs it in folder.
CrossScenario PlacedIn(const CrossScenario& s, const std::string& folder);

// The bytes of a file of DOS text lines, each ended by CR LF.
inline std::string DosLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A file, folder, link or FIFO as a run left it.
struct FolderEntry {
    std::filesystem::file_type kind;
    std::string bytes; // a file's, or a link's target
    std::filesystem::perms perms;
};
// By path relative to the folder, "/" between its parts.
using FolderContents = std::map<std::string, FolderEntry>;

// Everything in dir, what skip names (relative paths) aside.
FolderContents ReadFolder(const std::string& dir, const std::vector<std::string>& skip = {});

// How one build ended a scenario.
struct BuildEnd {
    std::string build; // for messages: "Linux", "DOS", "Windows"
    int exitCode = -1;
    std::optional<ScreenDump> screen;            // none: the run left no screen
    FolderContents files;                        // the folder after the run, the program aside
    int storedIndex = -1;                        // the program's index after the run, 0..65535
    std::string output;                          // standard output and standard error
    std::map<std::string, std::string> dosDumps; // the *.DMP files of dosAfter, by name
    bool programUnchanged = false;               // the program's bytes as before the run
    std::string folder;                          // where it ran, as the build names it
    std::vector<TracedOperation> trace;          // of a traced scenario

    // The bytes of a regular file by its DOS path; none when there is none.
    std::optional<std::string> File(const std::string& dosPath) const;
};

// What the other build shows of an end as the Linux build does.
struct Shown {
    bool permissions = true; // DOS has no file permissions
    // The screen as text on standard output, as the Linux build prints it into
    // a pipe; ROTLINE.EXE puts its screen into video memory alone.
    bool screenOnOutput = true;
};

// The same exit code, stored index, screen (cells and cursor) and files (byte
// for byte, with their kinds and, where shown, permissions); the same output
// where both print the screen there, the words of an error line aside.
void ExpectSameEnds(const BuildEnd& onLinux, const BuildEnd& other, const Shown& shown);

class RunPlace;
struct RunResult;
// One run of a build's program in a scenario's place, with these arguments.
using PlaceRun = std::function<RunResult(RunPlace& place, const std::vector<std::string>& args)>;

// The scenario laid out in place (its program the build's copy, named exeName
// there), then its runs, each made by runOnce, one end of `build` for each;
// indexOffset is where the program keeps its index.
std::vector<BuildEnd> RunScenarioInPlace(const CrossScenario& s, RunPlace& place,
                                         uint64_t indexOffset, const std::string& build,
                                         const std::string& exeName, const PlaceRun& runOnce);

// The scenario's runs made by a Linux build (program) in a folder of its own
// (made at `at` when given), one end for each; indexOffset is where program
// keeps its index.
std::vector<BuildEnd> RunScenarioOnLinux(const CrossScenario& s, const std::string& program,
                                         uint64_t indexOffset, const std::string& at = "");

// The scenario's files that a later run rewrites put into dir.
void LayOutRun(const CrossRun& run, const std::string& dir);

// The scenario's files (the list among them) put into dir.
void LayOutScenario(const CrossScenario& s, const std::string& dir);

// The 16-bit index at offset of the program's file; -1 when the file is shorter.
int StoredIndexOf(const std::string& program, uint64_t offset);
// value as the index at offset of the program's file.
void PutStoredIndex(const std::string& program, uint64_t offset, uint16_t value);

// The builds a table of scenarios goes through, chosen by the test binary that
// links one: Linux alone (tests/e2e/linux_runner.cpp), DOSBox beside Linux
// (tests/dos/harness/dosbox_runner.cpp), FreeDOS under QEMU beside Linux
// (tests/dos/harness/freedos_runner.cpp) or Wine beside Linux
// (tests/win/harness/wine_runner.cpp). One end for each run of the scenario;
// other is empty where the binary runs Linux alone or the other build cannot
// run the scenario.
struct CrossEnds {
    std::vector<BuildEnd> onLinux, other;
    bool compared = true; // false: other's ends differ by design (notComparedOnWindows)
};
struct CrossRunner {
    Shown shown;
    std::vector<CrossEnds> (*run)(const std::vector<CrossScenario>& scenarios);
};
extern const CrossRunner kCrossRunner;

// The scenarios through the binary's runner: every run's ends compared where
// two builds made it, and every run's expectations checked on each build's end.
// The ends are returned for checks of the case's own.
std::vector<CrossEnds> RunCrossCases(const std::vector<CrossScenario>& scenarios);

// The runs of a scenario, the first among them.
size_t RunsOf(const CrossScenario& s);
const CrossExpect& ExpectOf(const CrossScenario& s, size_t run);

// Cases that every runner's test binary runs, written where they are declared:
// a file of them is built into the end-to-end tests, the DOSBox tests, the
// FreeDOS tests and the Wine tests alike. Each binary names its runner in
// ROTLINE_CROSS_RUNNER (Linux, DosBox, FreeDos, Wine), and the suite carries
// it: CasesOnDosBox.X, so that a failure says which build and machine made it.
#define CROSS_BUILD_SUITE_(suite, runner) suite##On##runner
#define CROSS_BUILD_SUITE(suite, runner) CROSS_BUILD_SUITE_(suite, runner)
#define CROSS_BUILD_CASES(suite, name) TEST(CROSS_BUILD_SUITE(suite, ROTLINE_CROSS_RUNNER), name)
