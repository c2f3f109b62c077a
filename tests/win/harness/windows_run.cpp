/*
 * Runs a program once in the scenario's run directory, and picks the program's own message out of
 * the output.
 */
#include "windows_run.h"

#include <filesystem>

#include "harness/winbuild.h"

RunResult RunOnWindows(const Scenario& s, const std::string& program,
                       const std::vector<std::string>& args, bool asNobody) {
    auto dump = s.env.find("ROTLINE_SCREEN_DUMP");
    // An earlier run's dump must not pass for this one's.
    if (dump != s.env.end())
        std::filesystem::remove(dump->second);
    RunOptions options;
    options.cwd = s.RunDir();
    options.args = args;
    options.env = s.env;
    return RunLaunched(program, options, asNobody);
}

std::string EndLine(const std::string& out) {
    size_t at = out.find("rotline: ");
    if (at == std::string::npos)
        return "";
    // Without a line end the count exceeds what is left, and substr stops at the end.
    return out.substr(at, out.find('\n', at) - at);
}
