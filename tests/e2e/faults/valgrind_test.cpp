// Whole runs of the built program under valgrind's memcheck: no invalid read
// or write, no use of an uninitialised value, no leak.
#include <gtest/gtest.h>

#include "e2e/faults/run_place.h"

namespace rotline_faults {
namespace {

const char* const kValgrind = "/usr/bin/valgrind";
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
        RunPlace place("alpha\r\nbeta\r\n");
        if (c.shortTarget)
            WriteWholeFile(place.file(kTargetName), place.originalTarget().substr(0, 100));
        unlink(place.outside("screen").c_str());
        RunOptions options;
        options.cwd = place.dir();
        options.args = {"--quiet", "--error-exitcode=" + std::to_string(kMemcheckFound),
                        "--leak-check=full", "--track-origins=yes", place.exe()};
        options.env = place.Environment();
        options.timeoutSeconds = 120;
        RunResult run = RunProgram(kValgrind, options);
        EXPECT_NE(run.exitCode, kMemcheckFound) << run.out;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_EQ(run.out.find("=="), std::string::npos) << run.out;
        ScreenDump screen = place.Screen();
        ASSERT_GT(screen.rows, 3);
        EXPECT_EQ(TrimRight(screen.Row(2)), c.row);
        if (!c.shortTarget) {
            EXPECT_EQ(TextSlot(place.target()), "beta");
            EXPECT_FALSE(place.program() == place.originalProgram()) << "the index was not stored";
        }
    }
}

} // namespace
} // namespace rotline_faults
