// DOSBox as the DOS machine of the tests: the scratch directory mounted as C:,
// the batch file run headless under a timeout. DOSBox emulates DOS's services
// in its own code: it raises no critical error, keeps no locks and has no
// write-protected drive (see freedos.h for a real kernel).
#pragma once

#include <string>
#include <vector>

#include "harness/dosmachine.h"
#include "support/cross_scenario.h"
#include "support/scratch.h"

class DosBox : public DosMachine {
  public:
    // machine: DOSBox's machine type (svga_s3, ega, cga, hercules, ...).
    explicit DosBox(std::string machine = "svga_s3");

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
    void RunBatch(const std::vector<std::string>& lines) override {
        Run(lines);
    }

  private:
    std::string machine_;
    std::string cycles_ = "max";
    ScratchDir home_; // DOSBox's configuration and home directory
};
