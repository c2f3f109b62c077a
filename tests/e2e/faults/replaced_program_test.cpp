// The program file replaced while a run is under way, as another copy of the
// program or a new installation does: the file now at the program's path is
// not the one running, so the run leaves it exactly as it is, never holds it
// open for writing (which would keep it from being started meanwhile), and
// reports the index as not stored.
#include <gtest/gtest.h>

#include "e2e/faults/run_place.h"
#include "e2e/faults/trace_gate.h"

namespace rotline_faults {
namespace {

std::string NineLines() {
    std::string list;
    for (int i = 1; i <= 9; i++)
        list += "line " + std::to_string(i) + "\r\n";
    return list;
}

// A file put in place of path the way installers and the program itself do it.
void ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string fresh = path + ".new";
    WriteWholeFile(fresh, bytes);
    chmod(fresh.c_str(), 0755);
    ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
}

TEST(ReplacedProgram, TheFileNowInItsPlaceIsLeftAlone) {
    IndexPlace index = FindIndexPlace();
    ASSERT_TRUE(index.found);
    std::string copy = ReadWholeFile(ROTLINE_BIN);
    copy[index.offset] = 7; // another copy's run stored index 7
    copy[index.offset + 1] = 0;
    const struct {
        const char* name;
        std::string bytes;
        bool runs;
    } kReplacements[] = {
        {"another copy of the program, with index 7", copy, true},
        {"another program", ReadWholeFile("/bin/true"), false},
    };

    for (const auto& replacement : kReplacements) {
        SCOPED_TRACE(replacement.name);
        RunPlace place(NineLines());
        // The run is held before it opens the program file, after the line went in.
        std::vector<std::string> kinds;
        {
            RunPlace reference(NineLines());
            reference.Run({{"ROTLINE_FAULT_TRACE", reference.outside("trace")}});
            std::istringstream in(ReadWholeFile(reference.outside("trace")));
            std::string line;
            while (std::getline(in, line))
                kinds.push_back(line);
        }
        size_t programOpen = 0;
        for (size_t i = 0; i < kinds.size() && programOpen == 0; i++)
            if (kinds[i].find(std::string(" open ") + kProgramDosPath) != std::string::npos)
                programOpen = i + 1;
        ASSERT_GT(programOpen, 0u);

        TraceGate gate(place.outside("trace"));
        ASSERT_TRUE(gate.made());
        pid_t pid = StartProgram(place.exe(), place.dir(),
                                 place.Environment({{"ROTLINE_FAULT_TRACE", gate.path()}}));
        ASSERT_TRUE(gate.HoldBefore(pid, programOpen));
        ReplaceFile(place.exe(), replacement.bytes);
        gate.Release(pid);
        EXPECT_EQ(WaitForProgram(pid), 3);

        EXPECT_TRUE(place.program() == replacement.bytes) << "the file in its place was changed";
        EXPECT_EQ(TextSlot(place.target()), "line 2");
        EXPECT_EQ(Entries(place.dir()), (std::set<std::string>{kListName, kTargetName, kExeName}));
        if (replacement.runs) {
            RunResult next = place.Run();
            EXPECT_EQ(next.exitCode, 0) << next.out;
            EXPECT_EQ(TextSlot(place.target()), "line 7");
            EXPECT_EQ(WordAt(place.program(), index.offset), 8);
        }
    }
}

} // namespace
} // namespace rotline_faults
