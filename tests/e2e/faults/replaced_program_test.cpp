// The program file replaced while a run is under way, as another copy of the
// program or a new installation does, or by a link: the file now at the
// program's path is not the one running, so the run leaves it (and what a link
// leads to) exactly as it is, never holds it open for writing (which would
// keep it from being started meanwhile), leaves no copy of its own behind, and
// reports the index as not stored.
#include <gtest/gtest.h>

#include "e2e/faults/fault_place.h"

namespace rotline_faults {
namespace {

std::string NineLines() {
    std::string list;
    for (int i = 1; i <= 9; i++)
        list += "line " + std::to_string(i) + "\r\n";
    return list;
}

// A file put in place of path the way installers and the program itself do
// it; a link to target instead where target is given.
void ReplaceFile(const std::string& path, const std::string& bytes, const std::string& target) {
    std::string fresh = path + ".new";
    if (target.empty()) {
        WriteWholeFile(fresh, bytes);
        chmod(fresh.c_str(), 0755);
    } else {
        WriteWholeFile(target, bytes);
        chmod(target.c_str(), 0755);
        ASSERT_EQ(symlink(target.c_str(), fresh.c_str()), 0);
    }
    ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
}

// The number of the first traced operation of a run that opens path.
size_t OpenOf(const std::vector<TracedOperation>& trace, const std::string& path) {
    for (size_t i = 0; i < trace.size(); i++)
        if (trace[i].kind == "open" && trace[i].what == path)
            return i + 1;
    return 0;
}

TEST(ReplacedProgram, TheFileNowInItsPlaceIsLeftAlone) {
    IndexPlace index = FindIndexPlace(ROTLINE_BIN);
    ASSERT_TRUE(index.found);
    std::string copy = ReadWholeFile(ROTLINE_BIN);
    copy[index.offset] = 7; // another copy's run stored index 7
    copy[index.offset + 1] = 0;
    const struct {
        const char* name;
        std::string bytes;
        bool link; // a symbolic link to a file with the bytes, outside the directory
        bool runs;
    } kReplacements[] = {
        {"another copy of the program, with index 7", copy, false, true},
        {"another program", ReadWholeFile("/bin/true"), false, false},
        {"a link to another program", ReadWholeFile("/bin/true"), true, false},
    };
    // The run is held before it opens the program file, after the line went
    // in; or after it wrote the new program, before putting it in place.
    std::vector<TracedOperation> trace = TraceOfAWholeRun(NineLines());
    const struct {
        const char* name;
        size_t operation;
    } kMoments[] = {
        {"before the open", OpenOf(trace, kProgramDosPath)},
        {"before the new program takes its place", NumberOfFirst(trace, "image-rename")},
    };

    for (const auto& moment : kMoments)
        for (const auto& replacement : kReplacements) {
            SCOPED_TRACE(std::string(replacement.name) + ", " + moment.name);
            ASSERT_GT(moment.operation, 0u);
            FaultPlace place(NineLines());
            std::string linked = replacement.link ? place.Aside("elsewhere") : "";
            pid_t pid =
                place.Start({{"ROTLINE_FAULT", std::to_string(moment.operation) + ":stop"}});
            ASSERT_TRUE(WaitUntilStopped(pid));
            ReplaceFile(place.Exe(), replacement.bytes, linked);
            kill(pid, SIGCONT);
            EXPECT_EQ(WaitForProgram(pid), 3);

            EXPECT_TRUE(place.ExeBytes() == replacement.bytes)
                << "the file in its place was changed";
            EXPECT_EQ(std::filesystem::is_symlink(place.Exe()), replacement.link);
            EXPECT_EQ(SlotText(place.Target()), "line 2");
            EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
            if (replacement.runs) {
                RunResult next = place.Run();
                EXPECT_EQ(next.exitCode, 0) << next.out;
                EXPECT_EQ(SlotText(place.Target()), "line 7");
                EXPECT_EQ(WordAt(place.ExeBytes(), index.offset), 8);
            }
        }
}

} // namespace
} // namespace rotline_faults
