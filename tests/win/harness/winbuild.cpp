/*
 * Starts a Windows program under Wine through the launcher, locates the stored index in either
 * build's file, and handles the images that runs move aside. Arguments travel as hexadecimal in an
 * environment variable, while the launcher's only own argument is the program's path. RunLaunched
 * builds on RunLaunchedAsWritten, and TakeAwayMovedAside on MovedAside.
 */
#include "winbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "harness/peimage.h"
#include "support/elfsymbol.h"

namespace fs = std::filesystem;

namespace {

const std::string kLauncher = ROTLINE_WIN64_TOOLS "/launch.exe";
// What a run of rotline.exe moves aside begins so (src/platform/hosted/leftovernames.h).
const std::string kMovedAsideMark = ".~rotline.exe.";

// The arguments joined by blanks, as the Linux build's command tail, in the
// launcher's hexadecimal.
std::string JoinedArguments(const std::vector<std::string>& args) {
    // For example, {"-n", "5"} makes the tail "-n 5", which becomes 2D6E2035.
    std::string tail;
    for (const std::string& arg : args)
        tail += (tail.empty() ? "" : " ") + arg;
    std::string hex;
    // Unsigned, since a byte from 0x80 up could otherwise give a negative index into the digits.
    for (unsigned char c : tail) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 0xF];
    }
    return hex;
}

} // namespace

uint64_t IndexOffsetOf(const std::string& build, bool onWindows) {
    // Kept by path for the whole process, so a build's file must not change its layout between
    // calls.
    static std::map<std::string, uint64_t> offsets;
    auto found = offsets.find(build);
    if (found != offsets.end())
        return found->second;
    uint64_t offset = onWindows ? FileOffsetOfRva(build, SymbolRva(build, "RotationIndex"))
                                : FindElfSymbol(build, "RotationIndex").fileOffset;
    return offsets[build] = offset;
}

RunResult RunLaunched(const std::string& program, const RunOptions& options, bool asNobody) {
    RunResult result = RunLaunchedAsWritten(program, options, asNobody);
    std::string lines;
    // Only a CR directly before an LF goes; a lone one, or one ending the output, stays.
    for (size_t i = 0; i < result.out.size(); i++)
        if (result.out[i] != '\r' || i + 1 == result.out.size() || result.out[i + 1] != '\n')
            lines += result.out[i];
    result.out = lines;
    return result;
}

RunResult RunLaunchedAsWritten(const std::string& program, const RunOptions& options,
                               bool asNobody) {
    WinRun run;
    run.args = {WindowsPath(program)};
    run.env = options.env;
    // Set after the copy of the caller's environment, so that it replaces an entry of the same
    // name.
    run.env["ROTLINE_LAUNCH_TAIL"] = JoinedArguments(options.args);
    run.cwd = options.cwd;
    // A limit of 10 s becomes 60, one of 30 becomes 90.
    run.timeoutSeconds = std::max(3 * options.timeoutSeconds, 60);
    run.asNobody = asNobody;
    WinEnd end = RunWindowsProgram(kLauncher, run);
    RunResult result;
    result.exitCode = end.exitCode;
    result.out = end.out;
    return result;
}

std::vector<std::string> MovedAside(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(kMovedAsideMark, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

void TakeAwayMovedAside(const std::string& folder) {
    // The names are collected first, so nothing is removed while the folder is being iterated.
    std::vector<std::string> aside = MovedAside(folder);
    EXPECT_LE(aside.size(), 1u) << "more than one file beside the program after a run";
    for (const std::string& name : aside)
        fs::remove(fs::path(folder) / name);
}
