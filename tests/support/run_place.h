// One place in which a built program runs as a user runs it, shared by the
// end-to-end, fault, crash and cross-build tests: a scratch directory with the
// program's own copy (it rewrites itself), the directory current for every run
// with the list in it, the target file in the directory RL names, and the
// whole environment of the run. The screen dump and the fault trace go to a
// second scratch directory beside it, so that the place holds nothing but what
// the program and the test put there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fault_trace.h"
#include "support/run.h"
#include "support/scratch.h"
#include "support/screendump.h"

inline const char* const kListName = "ROTLINE.LST";
inline const char* const kTargetName = "STORE.DAT";
inline const char* const kExeName = "rotline";

// The directories of a place, relative to its scratch directory ("" is the
// scratch directory itself); each is made when missing.
struct PlaceLayout {
    std::string programDir;         // the program's copy
    std::string runDir;             // current for every run; the list
    std::string dataDir = "data";   // named by RL; the target file
    std::string exeName = kExeName; // the program's copy, in programDir
};
// The list, the target and the program side by side.
inline const PlaceLayout kSideBySide = {"", "", ""};

class RunPlace {
  public:
    // The place made at `at` when given (a directory that is not there yet).
    explicit RunPlace(const std::string& program, const PlaceLayout& layout = {},
                      const std::string& at = "");
    RunPlace(const RunPlace&) = delete;
    RunPlace& operator=(const RunPlace&) = delete;

    std::string ProgramDir() const {
        return programDir_;
    }
    std::string Exe() const {
        return programDir_ + "/" + exeName_;
    }
    std::string RunDir() const {
        return runDir_;
    }
    std::string ListPath() const {
        return runDir_ + "/" + kListName;
    }
    std::string DataDir() const {
        return dataDir_;
    }
    std::string TargetPath() const {
        return dataDir_ + "/" + kTargetName;
    }
    // A path beside the place, never in it.
    std::string Aside(const std::string& name) const {
        return aside_.file(name);
    }
    std::string TracePath() const {
        return Aside("trace");
    }

    void WriteList(const std::string& bytes) const;
    void WriteTarget(const std::string& bytes) const;
    std::string Target() const;
    std::string ExeBytes() const;
    // The program as it was copied in.
    const std::string& OriginalExe() const {
        return original_;
    }
    // The names in the program's directory.
    std::set<std::string> Entries() const;

    // env with extra added, as the next run gets it.
    std::map<std::string, std::string>
    Environment(const std::map<std::string, std::string>& extra = {}) const;
    RunResult Run(const std::vector<std::string>& args = {}, int timeoutSeconds = 20) const;
    RunResult RunWith(const std::map<std::string, std::string>& extra,
                      const std::vector<std::string>& args = {}) const;
    // As Run, with standard output and standard error apart.
    RunResult RunApart(const std::vector<std::string>& args = {}) const;
    // Another program, or another copy of this one, run as Run does.
    RunResult RunCopy(const std::string& program, const std::vector<std::string>& args = {},
                      const std::map<std::string, std::string>& extra = {}) const;
    // A run started and left going, its output thrown away; WaitForProgram ends it.
    pid_t Start(const std::map<std::string, std::string>& extra = {},
                const std::vector<std::string>& args = {}) const;

    bool HasScreen() const;
    // The screen of the last run; no rows when it left none.
    ScreenDump Screen() const;
    // The fault hook's trace of the last run given ROTLINE_FAULT_TRACE=TracePath().
    std::vector<TracedOperation> Trace() const;

    // The index the program copy holds at offset, and a new one put there.
    uint16_t StoredIndex(size_t offset) const;
    void StoreIndex(size_t offset, uint16_t value) const;

    ScratchDir dir;
    // The whole environment of every run: RL and the screen dump hook to start with.
    std::map<std::string, std::string> env;

  protected:
    // The options of the next run, its screen dump not yet made.
    RunOptions NextRun(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& extra) const;
    // The screen dump goes to path from now on (beside the place by default).
    void PutScreenDumpAt(const std::string& path);

  private:
    ScratchDir aside_;
    std::string programDir_, runDir_, dataDir_, exeName_, dumpPath_;
    std::string original_;
};

// The names in a directory.
std::set<std::string> Entries(const std::string& dir);

// The little-endian word at `at` of bytes.
uint16_t WordAt(const std::string& bytes, size_t at);

// Where a copy of a built program keeps its index, learnt from a run that
// stores it: a run given 255 stores 256, which changes both bytes of the index
// and nothing else (a failure is added when the run does anything else).
struct IndexPlace {
    size_t offset = 0;
    bool found = false;
};
IndexPlace FindIndexPlace(const std::string& program);
