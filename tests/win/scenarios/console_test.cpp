// The screens as a user sees them in a Windows console: rotline.exe run under
// Wine in a tmux pane, where Wine gives it a real console of the pane's size,
// and the pane read back. Wine's console takes the pane's top-left cell for
// where its cursor starts, so the program's is the pane's first output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness/windows_run.h"
#include "harness/wine.h"
#include "support/tmux.h"

namespace {

// The rows the same program prints into a pipe for a screen of that size.
std::vector<std::string> PlainRows(const std::string& list, const std::string& args, int columns,
                                   int rows) {
    Scenario piped;
    if (!list.empty())
        piped.WriteList(list);
    piped.WriteTarget(MakeTargetRecord());
    piped.env["ROTLINE_TEST_VIDEO"] =
        "cols=" + std::to_string(columns) + ",rows=" + std::to_string(rows);
    RunResult r =
        RunOnWindows(piped, piped.Exe(),
                     args.empty() ? std::vector<std::string>{} : std::vector<std::string>{args});
    std::istringstream out(r.out);
    std::vector<std::string> plain;
    for (std::string row; std::getline(out, row) && row.rfind("rotline: ", 0) != 0;)
        plain.push_back(row);
    return plain;
}

TEST(WindowsConsole, EachScreenIsDrawnIntoTheConsoleInItsColoursThePromptBelowIt) {
    const std::string title = TitleRow();
    struct Case {
        const char* what;
        std::string list, args; // no list: no list file
        int columns, rows;
        int exitCode;
        int promptRow;
    } cases[] = {
        {"completion", "alpha\r\n", "", 80, 25, kExitDone, 5},
        {"help", "alpha\r\n", "0", 80, 25, kExitUsage, 20},
        {"error", "", "", 80, 25, kExitFatal, 4},
        {"completion, narrow", "alpha\r\n", "", 50, 12, kExitDone, 6},
    };
    ASSERT_EQ(EnsureWinePrefix(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(ROTLINE_SHIPPED_BIN);
        if (!c.list.empty())
            s.WriteList(c.list);
        s.WriteTarget(MakeTargetRecord());
        WinRun run;
        run.args = c.args.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.args};
        run.env = {{"RL", s.DataDir()}};
        run.cwd = s.dir.path();
        TmuxPane pane(c.columns, c.rows, WineShellCommand(s.Exe(), run) + "; echo rc=$?");
        ASSERT_TRUE(pane.done());
        std::vector<std::string> rows = pane.Rows();

        std::vector<std::string> plain = PlainRows(c.list, c.args, c.columns, c.rows);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain[0], title.substr(0, static_cast<size_t>(c.columns)));
        ASSERT_GT(rows.size(), static_cast<size_t>(c.promptRow));
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + plain.size()), plain);
        for (size_t row = plain.size(); row < static_cast<size_t>(c.promptRow); row++)
            EXPECT_EQ(rows[row], "") << "row " << row;
        EXPECT_EQ(rows[c.promptRow], "rc=" + std::to_string(c.exitCode));
        // The title in the PC's yellow, the console's bright yellow.
        std::vector<std::vector<Cell>> cells = ParseCapture(pane.Capture(true));
        ASSERT_FALSE(cells.empty());
        ASSERT_FALSE(cells[0].empty());
        EXPECT_EQ(cells[0][0].foreground, 93);
    }
}

// The line of a run that could not store its index comes into the console as
// the characters it is, also those the console's code page has no byte for.
TEST(WindowsConsole, TheExit3LineShowsTheProgramsPathAsTheSystemNamesIt) {
    ASSERT_EQ(EnsureWinePrefix(), "");
    Scenario s(ROTLINE_SHIPPED_BIN);
    const std::string folder = s.dir.file("Gr\xC3\xBC\xC3\x9F"
                                          "e \xE6\x97\xA5\xE6\x9C\xAC");
    std::filesystem::create_directory(folder);
    const std::string program = folder + "/rotline.exe";
    CopyFile(s.Exe(), program);
    ASSERT_EQ(chmod(program.c_str(), 0555), 0);
    s.WriteList("alpha\r\n");
    s.WriteTarget(MakeTargetRecord());
    WinRun run;
    run.env = {{"RL", s.DataDir()}};
    run.cwd = s.dir.path();
    TmuxPane pane(250, 40, WineShellCommand(program, run) + "; echo rc=$?");
    ASSERT_TRUE(pane.done());
    std::string shown;
    for (const std::string& row : pane.Rows())
        shown += row + "\n";
    EXPECT_NE(shown.find("could not be stored in " + WindowsPath(program) + ": it is read-only"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("rc=3"), std::string::npos) << shown;
}

} // namespace
