// Whole runs of the built program under valgrind's memcheck: no invalid read
// or write, no use of an uninitialised value, no leak.
#include <gtest/gtest.h>

#include "e2e/faults/fault_place.h"

namespace rotline_faults {
namespace {

// Runs the program under memcheck once to completion and once against a truncated target, so that
// the error exit is checked for memory faults too. Each case gets its own FaultPlace and is judged
// by the exit code, the captured output and the dumped screen; the completing run also by the
// bytes it stored.
const char* const kValgrind = "/usr/bin/valgrind";
// Must differ from the program's own exit codes expected here, 0 and 1, or a memcheck finding
// would pass for an ordinary end.
constexpr int kMemcheckFound = 99;

struct ValgrindCase {
    const char* name;
    bool shortTarget; // a target file cut short: the read of the record fails
    int exitCode;
    std::string row;
};

TEST(Valgrind, WholeRunsAreMemcheckClean) {
#if defined(ROTLINE_SANITIZED) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
    if (access(kValgrind, X_OK) != 0)
        GTEST_SKIP() << "valgrind is not installed";
    const ValgrindCase kCases[] = {
        {"a run that stores the line and the index", false, 0, kDoneRow},
        {"a run that ends on a fatal error", true, 1, "Error reading STORE.DAT"},
    };
    for (const ValgrindCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FaultPlace place("alpha\r\nbeta\r\n");
        if (c.shortTarget)
            WriteWholeFile(place.dir.file(kTargetName), place.OriginalTarget().substr(0, 100));
        // Removed before the run so that Screen() cannot read an older dump.
        unlink(place.Aside("screen.dump").c_str());
        RunOptions options;
        options.cwd = place.dir.path();
        // With --quiet valgrind prints little but its error reports, which the search for "=="
        // below relies on; --leak-check=full makes leaks count towards the error exit code.
        options.args = {"--quiet", "--error-exitcode=" + std::to_string(kMemcheckFound),
                        "--leak-check=full", "--track-origins=yes", place.Exe()};
        options.env = place.Environment();
        options.timeoutSeconds = 120;
        RunResult run = RunProgram(kValgrind, options);
        EXPECT_NE(run.exitCode, kMemcheckFound) << run.out;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        // Valgrind starts its report lines with "==pid==", so this also catches a report that left
        // the exit code alone.
        EXPECT_EQ(run.out.find("=="), std::string::npos) << run.out;
        ScreenDump screen = place.Screen();
        ASSERT_GT(screen.rows, 3);
        EXPECT_EQ(TrimRight(screen.Row(2)), c.row);
        if (!c.shortTarget) {
            // The second of the list's two lines.
            EXPECT_EQ(SlotText(place.Target()), "beta");
            // The index is kept in the program's own file, so a run that stored it changes those
            // bytes.
            EXPECT_FALSE(place.ExeBytes() == place.OriginalExe()) << "the index was not stored";
        }
    }
}

} // namespace
} // namespace rotline_faults
