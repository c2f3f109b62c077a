// The line on standard error in Windows' words: the path as Windows spells it,
// the system's own message for its error, "folder" for "directory".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "harness/windows_run.h"
#include "harness/wine.h"

namespace {

// The system's message for ERROR_FILE_NOT_FOUND as Wine gives it (Windows
// itself says "The system cannot find the file specified").
const std::string kFileNotFound = "File not found";

TEST(WindowsErrorLine, EachFailureNamesItsFileTheStepAndTheReason) {
    struct Case {
        const char* what;
        std::function<void(Scenario&)> setUp;
        std::function<std::string(const Scenario&)> line;
        int exitCode = kExitFatal;
    } cases[] = {
        {"no folder", [](Scenario& s) { s.env["RL"] = s.dir.file("nowhere"); },
         [](const Scenario& s) {
             return "cannot open " + WindowsPath(s.dir.file("nowhere")) +
                    "\\STORE.DAT: the folder " + WindowsPath(s.dir.file("nowhere")) +
                    " does not exist";
         }},
        {"no file", [](Scenario& s) { std::filesystem::remove(s.TargetPath()); },
         [](const Scenario& s) {
             return "cannot open " + WindowsPath(s.TargetPath()) + ": " + kFileNotFound;
         }},
        {"no list", [](Scenario& s) { std::filesystem::remove(s.ListPath()); },
         [](const Scenario& s) {
             return "cannot open " + WindowsPath(s.ListPath()) + ": " + kFileNotFound;
         }},
        {"a folder in the file's place",
         [](Scenario& s) {
             std::filesystem::remove(s.TargetPath());
             std::filesystem::create_directory(s.TargetPath());
         },
         [](const Scenario& s) {
             return "cannot open " + WindowsPath(s.TargetPath()) + ": it is a folder";
         }},
        {"too short for a record",
         [](Scenario& s) { s.WriteTarget(MakeTargetRecord().substr(0, 100)); },
         [](const Scenario& s) {
             return "cannot read " + WindowsPath(s.TargetPath()) +
                    ": it is 100 bytes, too short for a record of 6331";
         }},
        // The euro sign is no character of the console's OEM code page here.
        {"a variable the code page cannot spell",
         [](Scenario& s) { s.env["RL"] = s.DataDir() + "\xE2\x82\xAC"; },
         [](const Scenario&) {
             return std::string("cannot find STORE.DAT: the environment variable RL is set, but "
                                "holds a character that the console's code page (437) lacks");
         }},
        {"no variable", [](Scenario& s) { s.env.erase("RL"); },
         [](const Scenario&) {
             return std::string("cannot find STORE.DAT: the environment variable RL is not set; "
                                "it names the folder that holds it");
         }},
        {"a read-only program", [](Scenario& s) { chmod(s.Exe().c_str(), 0555); },
         [](const Scenario& s) {
             const std::string exe = WindowsPath(s.Exe());
             return "the line was written, but its position in the list could not be stored in " +
                    exe +
                    ": it is read-only; the next run writes the same line again (make a copy of "
                    "your own, %LOCALAPPDATA%\\Programs\\rotline\\rotline.exe, and run it from "
                    "this folder: mkdir \"%LOCALAPPDATA%\\Programs\\rotline\" 2>nul & copy /y \"" +
                    exe +
                    "\" \"%LOCALAPPDATA%\\Programs\\rotline\\\" && attrib -r "
                    "\"%LOCALAPPDATA%\\Programs\\rotline\\rotline.exe\")";
         },
         kExitNotStored},
    };
    ASSERT_EQ(EnsureWinePrefix(), "");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList("alpha\r\n");
        s.WriteTarget(MakeTargetRecord());
        c.setUp(s);
        RunResult r = RunOnWindows(s, s.Exe());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        EXPECT_EQ(EndLine(r.out), "rotline: " + c.line(s));
    }
}

} // namespace
