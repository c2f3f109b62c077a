// FreeDOS under QEMU as the DOS machine of the tests: a real DOS kernel and
// its shell, booted from the FreeDOS floppy (never part of the tree), drive C:
// a hard disk image made from the scratch directory and read back into it
// after the session, the batch file called from the boot floppy's
// AUTOEXEC.BAT, and the machine powered off through QEMU's isa-debug-exit
// device. Unlike DOSBox, the kernel raises critical errors (int 24h), checks
// for Ctrl-Break during its calls, buffers writes, and knows a write-protected
// or empty drive.
#pragma once

#include <string>
#include <vector>

#include "harness/dosmachine.h"
#include "support/scratch.h"

// The boot floppy: ROTLINE_FREEDOS_IMAGE, or ../shared/freedos/ beside the
// source tree.
std::string FreeDosImage();
// Why FreeDOS cannot run here, in one line that says how to mend it; empty
// when it can.
std::string WhyNoFreeDos();

// Drive B:, a floppy drive of the machine.
enum class DriveB {
    kNone,   // no second drive
    kEmpty,  // a drive without a disk in it
    kFloppy, // a disk holding the files of floppyB()
};

class FreeDos : public DosMachine {
  public:
    FreeDos();

    // The lines of CONFIG.SYS, instead of the boot floppy's own.
    void SetConfig(const std::vector<std::string>& lines) {
        config_ = lines;
    }
    // Drive B: as given; a floppy of `kilobytes` (360, 720, 1440), write-protected
    // to DOS (QEMU's readonly=on) or not, and with `full` filled up to its last
    // free cluster by a file FILLER.BIN.
    void UseDriveB(DriveB kind, bool writeProtected = false, int kilobytes = 1440,
                   bool full = false);
    // The host directory whose files drive B:'s disk holds, before and after a run.
    const std::string& floppyB() const {
        return floppyB_.path();
    }
    std::string fileB(const std::string& dosName) const;
    void PutB(const std::string& dosName, const std::string& bytes) const;

    // A command to QEMU's monitor ("sendkey ctrl-pause" is Ctrl-Break,
    // "eject -f floppy1" takes drive B:'s disk out), given once, `delayMs`
    // after the batch runs PREP.EXE SIGNAL (which writes a byte to COM1).
    void MonitorAfterSignal(const std::string& command, int delayMs) {
        monitorCommand_ = command;
        monitorDelayMs_ = delayMs;
    }

    // Boots, runs the batch lines from C:\ and powers off. Fails the test when
    // the machine does not power off within the timeout (a prompt that waits
    // for a key), with the screen it showed then.
    void Run(const std::vector<std::string>& lines, int timeoutSeconds = 60);
    void RunBatch(const std::vector<std::string>& lines) override {
        Run(lines);
    }

  private:
    // One boot: a Boot (freedos.cpp); the screen of a stuck machine into *stuck.
    int BootOnce(int timeoutSeconds, std::string* stuck);

    std::vector<std::string> config_;
    DriveB driveB_ = DriveB::kNone;
    bool protectB_ = false, fullB_ = false;
    int kilobytesB_ = 1440;
    std::string monitorCommand_;
    int monitorDelayMs_ = 0;
    ScratchDir floppyB_;
    ScratchDir work_; // the images, the monitor's socket, the serial output
};
