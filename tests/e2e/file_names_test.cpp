// The directories RL names are taken exactly as written: one whose name
// differs only in case may be another application's. The file's own name is
// found without regard to case where exactly one entry matches; where several
// do, none is chosen, and the line on standard error names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"

namespace {

struct NameCase {
    const char* what;
    const char* rlDir;                    // in the scratch directory
    std::vector<std::string> targetNames; // in data/, each a target file
    const char* listName;
    int exitCode;
    std::string written; // the target that gets the line, "" for none
};

} // namespace

TEST(FileNames, DirectoriesExactlyAndTheFileNameAsTheOneMatch) {
    const NameCase cases[] = {
        {"a directory that differs in case", "DATA", {"STORE.DAT"}, "ROTLINE.LST", kExitFatal, ""},
        {"the target's name in another case",
         "data",
         {"store.dat"},
         "ROTLINE.LST",
         kExitDone,
         "store.dat"},
        {"the list's name in another case",
         "data",
         {"STORE.DAT"},
         "Rotline.lst",
         kExitDone,
         "STORE.DAT"},
        {"the exact name among others",
         "data",
         {"store.dat", "STORE.DAT"},
         "ROTLINE.LST",
         kExitDone,
         "STORE.DAT"},
        {"two names in other cases",
         "data",
         {"store.dat", "Store.Dat"},
         "ROTLINE.LST",
         kExitFatal,
         ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        std::filesystem::remove(s.TargetPath());
        for (const std::string& name : c.targetNames)
            WriteWholeFile(s.DataDir() + "/" + name, MakeTargetRecord());
        WriteWholeFile(s.dir.file(c.listName), "alpha\r\nbeta\r\n");
        s.env["RL"] = s.dir.file(c.rlDir);

        RunResult r = s.RunApart();
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const std::string& name : c.targetNames)
            EXPECT_EQ(SlotText(ReadWholeFile(s.DataDir() + "/" + name)),
                      name == c.written ? "beta" : "OLD")
                << name;
        if (c.targetNames.size() == 2 && c.written.empty()) {
            for (const std::string& name : c.targetNames)
                EXPECT_NE(r.err.find(s.DataDir() + "/" + name), std::string::npos) << r.err;
        }
    }
}
