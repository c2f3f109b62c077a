/*
 * Drives a DOSBox process whose C: drive is a scratch folder on the host. Files are put there
 * first; Run then writes the command lines as TEST.BAT, starts the emulator and waits for it to
 * end, and only after that does End have results to read. File names are given in DOS form and
 * turned into host paths by file(). The configuration and the emulator's home lie in a second
 * folder, apart from the files of the drive.
 */
#include "dosbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/run.h"

namespace {

std::string HostName(const std::string& dosName) {
    std::string name = dosName;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

// RUN.EXE is the launcher whose records End reads, so it must be on the drive before a batch uses
// it.
DosBox::DosBox(std::string machine) : machine_(std::move(machine)) {
    PutTool("RUN.EXE");
    PutTool("PREP.EXE");
}

std::string DosBox::file(const std::string& dosName) const {
    return scratch_.file(HostName(dosName));
}

void DosBox::Put(const std::string& dosName, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(file(dosName)).parent_path());
    WriteWholeFile(file(dosName), bytes);
}

std::string DosBox::Get(const std::string& dosName) const {
    return ReadWholeFile(file(dosName));
}

bool DosBox::Has(const std::string& dosName) const {
    return FileExists(file(dosName));
}

void DosBox::PutRotline(const std::string& dosName) const {
    std::filesystem::create_directories(std::filesystem::path(file(dosName)).parent_path());
    CopyFile(ROTLINE_EXE, file(dosName));
}

void DosBox::PutTool(const std::string& name) const {
    CopyFile(std::string(DOS_TOOLS_DIR) + "/" + name, file(name));
}

void DosBox::Run(const std::vector<std::string>& lines, bool unprivileged,
                 int timeoutSeconds) const {
    std::string batch = "@ECHO OFF\r\n";
    for (const std::string& line : lines)
        batch += line + "\r\n";
    WriteWholeFile(file("TEST.BAT"), batch);

    std::ostringstream conf;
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
    // Changing to another user takes root, and only for root is it needed: an ordinary user is
    // already held to the permissions.
    if (unprivileged && geteuid() == 0) {
        // Root passes every permission check; nobody does not. What the test
        // left writable becomes writable for nobody too.
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(drive())) {
            // Read before the mode is changed, so that a file made read-only, such as one with
            // 0444, keeps its mode and refuses the write.
            bool writable =
                (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
            if (entry.is_directory())
                chmod(entry.path().c_str(), 0777);
            else if (writable)
                chmod(entry.path().c_str(), 0666);
        }
        // The walk above yields what lies inside the drive but not the drive folder itself.
        chmod(drive().c_str(), 0777);
        chmod(home_.path().c_str(), 0777);
        // setpriv takes its own options first, then the program to start, then that program's
        // arguments.
        options.args.insert(options.args.begin(),
                            {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    }
    RunResult result = RunProgram(program, options);
    ASSERT_EQ(result.exitCode, 0) << "DOSBox did not end within " << timeoutSeconds
                                  << " s (or failed):\n"
                                  << result.out;
}

DosEnd DosBox::End(const std::string& tag) const {
    DosEnd end;
    std::string exitFile = file(tag + ".EXT");
    // An ASSERT cannot be used in a function that returns a value, so the condition is tested
    // again to leave with the default end.
    EXPECT_TRUE(FileExists(exitFile)) << "the launcher recorded nothing for " << tag;
    if (!FileExists(exitFile))
        return end;
    std::istringstream in(ReadWholeFile(exitFile));
    std::string first;
    in >> first;
    EXPECT_NE(first, "exec") << tag << ": the program could not be started";
    // The word "exec" in place of a number means that the program did not start; -1 then becomes
    // the exit code, and reading goes on.
    end.exitCode = std::stoi(first == "exec" ? "-1" : first);
    in >> end.termination;
    end.screen = ParseScreenDump(ReadWholeFile(file(tag + ".DMP")));
    return end;
}
