/*
 * A session is one child process driven by two generated files: TEST.BAT on the mounted drive
 * holds the lines, and a configuration in the home directory mounts that drive, calls the batch
 * and exits. The results then lie on the drive, and the next run overwrites both files.
 */
#include "dosbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/run.h"

DosBox::DosBox(std::string machine) : machine_(std::move(machine)) {}

void DosBox::Run(const std::vector<std::string>& lines, bool unprivileged,
                 int timeoutSeconds) const {
    WriteWholeFile(file("TEST.BAT"), BatchFile(lines));

    std::ostringstream conf;
    // The call brings control back to the exit line; a batch started without it would not return,
    // and the session would sit at the prompt until the timeout.
    conf << "[sdl]\nfullscreen=false\nautolock=false\n"
         << "[dosbox]\nmachine=" << machine_
         << "\nmemsize=16\n"
         // A 386 as the program requires; the normal core checks the instruction set.
         << "[cpu]\ncore=normal\ncputype=386\ncycles=" << cycles_ << "\n"
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
         << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
         << "[dos]\nxms=false\nems=false\numb=false\n"
         << "[autoexec]\nmount c \"" << drive() << "\"\nc:\ncall TEST.BAT\nexit\n";
    std::string confPath = home_.file("rotline.conf");
    WriteWholeFile(confPath, conf.str());

    RunOptions options;
    options.cwd = home_.path();
    options.env = {{"HOME", home_.path()},
                   {"SDL_VIDEODRIVER", "dummy"},
                   {"SDL_AUDIODRIVER", "dummy"},
                   {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
    options.timeoutSeconds = timeoutSeconds;
    options.args = {"-conf", confPath};
    std::string program = "/usr/bin/dosbox";
    if (unprivileged && geteuid() == 0) {
        // Root passes every permission check; nobody does not. What the test
        // left writable becomes writable for nobody too.
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(drive())) {
            // Read before the mode changes: a 0644 file becomes 0666, while a 0444 file keeps its
            // mode and so still refuses writing.
            bool writable =
                (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
            if (entry.is_directory())
                chmod(entry.path().c_str(), 0777);
            else if (writable)
                chmod(entry.path().c_str(), 0666);
        }
        chmod(drive().c_str(), 0777);
        chmod(home_.path().c_str(), 0777);
        // The command becomes setpriv, its options, dosbox, then -conf and the path, so program
        // has to be inserted before it is reassigned.
        options.args.insert(options.args.begin(),
                            {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    }
    RunResult result = RunProgram(program, options);
    // A failure here returns from Run only; the calling test goes on unless it asks
    // HasFatalFailure.
    ASSERT_EQ(result.exitCode, 0) << "DOSBox did not end within " << timeoutSeconds
                                  << " s (or failed):\n"
                                  << result.out;
}
