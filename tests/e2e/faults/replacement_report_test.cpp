// What a run says when its program file's replacement is cut short after the
// line was written: by a break, or by a folder that cannot be flushed once the
// new program is in place. The test build's fault hook stops the run, or
// fails one operation, before that operation begins.
#include <gtest/gtest.h>

#include "e2e/faults/fault_place.h"

namespace rotline_faults {
namespace {

const char* const kList = "alpha\r\nbeta\r\ngamma\r\n";

// A Ctrl-C while the new program is made waits until it is whole and in its
// place (or not), then ends the run with 255 and a line saying what it did.
TEST(ReplacementReport, ABreakDuringTheReplacementSaysTheLineWasWrittenAndTheIndexStored) {
    ASSERT_TRUE(TestBuildIndex().found);
    std::vector<TracedOperation> ops = TraceOfAWholeRun(kList);
    const struct {
        const char* stopBefore;
        bool replaced; // another file put in the program's place meanwhile
        std::string says;
    } cases[] = {
        {"image-write", false, "its position in the list was stored in <exe>\n"},
        {"image-sync", false, "its position in the list was stored in <exe>\n"},
        {"image-sync", true,
         "its position in the list could not be stored in <exe>: the executable was replaced "
         "during the run; the next run writes the same line again\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stopBefore) + (c.replaced ? ", replaced" : ""));
        FaultPlace place(kList);
        size_t stop = NumberOfFirst(ops, c.stopBefore);
        ASSERT_GT(stop, 0u);
        // The program's standard error into a file, its process the shell's.
        std::string errors = place.Aside("stderr");
        RunOptions options;
        options.cwd = place.RunDir();
        options.env = place.Environment({{"ROTLINE_FAULT", std::to_string(stop) + ":stop"}});
        options.args = {"-c", "exec \"$0\" 2>" + ShellQuoted(errors), place.Exe()};
        pid_t pid = StartProgram("/bin/sh", options);
        ASSERT_TRUE(WaitUntilStopped(pid));
        if (c.replaced) {
            WriteWholeFile(place.Aside("other"), place.OriginalExe());
            ASSERT_EQ(rename(place.Aside("other").c_str(), place.Exe().c_str()), 0);
        }
        kill(pid, SIGINT);
        kill(pid, SIGCONT);
        EXPECT_EQ(WaitForProgram(pid), 255);
        std::string said = ReadWholeFile(errors);
        std::string says = c.says;
        says.replace(says.find("<exe>"), 5, place.Exe());
        EXPECT_EQ(said, "rotline: broken off after the line was written; " + says);
        EXPECT_EQ(SlotText(place.Target()), "beta");
        EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), c.replaced ? 2 : 3);
        EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
    }
}

// Once the names are swapped the new program is in place: a folder that
// cannot be flushed then leaves the index stored, the run ends 0, and the line says so, with
// the system's reason for the refusal made here (DOS's access denied).
TEST(ReplacementReport, AFolderThatCannotBeFlushedAfterTheSwapSaysTheIndexIsStored) {
    ASSERT_TRUE(TestBuildIndex().found);
    std::vector<TracedOperation> ops = TraceOfAWholeRun(kList);
    size_t syncdir = NumberOfFirst(ops, "image-syncdir");
    ASSERT_GT(syncdir, 0u);
    FaultPlace place(kList);
    RunResult run = place.RunWith({{"ROTLINE_FAULT", std::to_string(syncdir) + ":5"}});
    // Exit 3 would promise the same line again: the position is stored.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("rotline: the line was written and its position in the list stored in " +
                           place.Exe() +
                           ", but its directory could not be synced to disk (Permission denied)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("the same line again"), std::string::npos) << run.out;
    EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), 3);
    EXPECT_EQ(place.Run().exitCode, 0);
    EXPECT_EQ(SlotText(place.Target()), "gamma");
}

} // namespace
} // namespace rotline_faults
