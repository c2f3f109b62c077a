// A DOS machine of the tests: drive C: is a scratch directory of the host,
// which a batch file is run on; afterwards the directory holds what the
// programs left.
//
// A program is started through the suite's launcher, C:\RUN.EXE tag program
// [arguments], which records its exit code and termination type in tag.EXT and
// the screen it left in tag.DMP (tests/support/screendump.h). PREP.EXE sets the
// machine up before a run (video mode, font, filled screen, cursor, BIOS bytes).
#pragma once

#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/screendump.h"

// A DOS path below a drive's folder as the host names it: / for \.
std::string DosHostName(const std::string& dosName);

struct DosEnd {
    int exitCode = -1;
    int termination = -1; // 0 normal, 1 break, 2 critical error, 3 resident
    ScreenDump screen;
};

class DosMachine {
  public:
    DosMachine();
    virtual ~DosMachine() = default;
    DosMachine(const DosMachine&) = delete;
    DosMachine& operator=(const DosMachine&) = delete;

    // The host directory that is drive C:.
    const std::string& drive() const {
        return scratch_.path();
    }
    std::string file(const std::string& dosName) const;
    void Put(const std::string& dosName, const std::string& bytes) const;
    std::string Get(const std::string& dosName) const;
    bool Has(const std::string& dosName) const;
    // ROTLINE.EXE under the given name (a path with "\" for a folder).
    void PutRotline(const std::string& dosName = "ROTLINE.EXE") const;
    // One of the suite's DOS tools (PROBE.EXE, MEMSIZE.EXE) into C:\.
    void PutTool(const std::string& name) const;

    // Runs the batch lines from C:\ in one session of the machine; fails the
    // test when the machine does not end by itself within its timeout.
    virtual void RunBatch(const std::vector<std::string>& lines) = 0;
    // What the launcher recorded for tag; fails the test when it recorded nothing.
    DosEnd End(const std::string& tag) const;

  private:
    ScratchDir scratch_; // C:
};

// The batch file of a session: the lines, each ended by CR LF, echo off.
std::string BatchFile(const std::vector<std::string>& lines);
