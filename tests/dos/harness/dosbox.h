// DOSBox as the DOS machine of the tests: a scratch directory mounted as C:,
// a batch file run headless under a timeout, and what the programs left.
//
// A program is started through the suite's launcher, C:\RUN.EXE tag program
// [arguments], which records its exit code and termination type in tag.EXT and
// the screen it left in tag.DMP (tests/support/screendump.h). PREP.EXE sets the
// machine up before a run (video mode, font, filled screen, cursor, BIOS bytes).
#pragma once

#include <string>
#include <vector>

#include "support/cross_scenario.h"
#include "support/scratch.h"
#include "support/screendump.h"

struct DosEnd {
    int exitCode = -1;
    int termination = -1; // 0 normal, 1 break, 2 critical error, 3 resident
    ScreenDump screen;
};

class DosBox {
  public:
    // machine: DOSBox's machine type (svga_s3, ega, cga, hercules, ...).
    explicit DosBox(std::string machine = "svga_s3");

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
    // DOSBox's cycles setting for the runs that follow: "max" (the default) runs
    // as fast as the host allows, and changes speed as it goes; "fixed N" runs N
    // instructions in each emulated millisecond, as a PC of one speed would.
    void SetCycles(const std::string& cycles) {
        cycles_ = cycles;
    }

    // Runs the batch lines in one DOSBox session. With unprivileged, DOSBox runs
    // as a user without root's rights, so that a host file without write
    // permission cannot be opened for writing (as DOS's read-only attribute).
    // Fails the test when DOSBox does not end within the timeout.
    void Run(const std::vector<std::string>& lines, bool unprivileged = false,
             int timeoutSeconds = 60) const;
    // What the launcher recorded for tag; fails the test when it recorded nothing.
    DosEnd End(const std::string& tag) const;

  private:
    std::string machine_;
    std::string cycles_ = "max";
    ScratchDir scratch_; // C:
    ScratchDir home_;    // DOSBox's configuration and home directory
};
