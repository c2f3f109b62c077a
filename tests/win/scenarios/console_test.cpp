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

// The rows the same program prints into a pipe for a screen of that size (25
// rows at least, as a PC text mode has).
std::vector<std::string> PlainRows(const std::string& list, const std::string& args, int columns,
                                   int rows) {
    Scenario piped;
    if (!list.empty())
        piped.WriteList(list);
    piped.WriteTarget(MakeTargetRecord());
    piped.env["ROTLINE_TEST_VIDEO"] =
        "cols=" + std::to_string(columns) + ",rows=" + std::to_string(rows < 25 ? 25 : rows);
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
        int promptRow; // where the program leaves the cursor
    } cases[] = {
        {"completion", "alpha\r\n", "", 80, 25, kExitDone, 5},
        {"help", "alpha\r\n", "0", 80, 25, kExitUsage, 20},
        {"error", "", "", 80, 25, kExitFatal, 4},
        {"completion, narrow", "alpha\r\n", "", 50, 12, kExitDone, 6},
        // A window shorter than the screen scrolls through it, and loses no row.
        {"help, 15 rows", "alpha\r\n", "0", 80, 15, kExitUsage, 20},
    };
    const std::string badIndex =
        "rotline: invalid argument '0' (the index of a line is 1..32766, or $ and hex digits)";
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
        auto pane = WinePane(c.columns, c.rows, s.Exe(), run, "; echo rc=$?");
        ASSERT_TRUE(pane->done());
        std::vector<std::string> rows = pane->Rows(true);

        std::vector<std::string> plain = PlainRows(c.list, c.args, c.columns, c.rows);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain[0], title.substr(0, static_cast<size_t>(c.columns)));
        ASSERT_GT(rows.size(), static_cast<size_t>(c.promptRow));
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + plain.size()), plain);
        for (size_t row = plain.size(); row < static_cast<size_t>(c.promptRow); row++)
            EXPECT_EQ(rows[row], "") << "row " << row;
        // A failure says why below the screen, on rows of its own, wrapped at
        // the window's edge; then the prompt.
        std::string errorLine =
            c.exitCode == kExitDone ? ""
            : c.list.empty()
                ? "rotline: cannot open " + WindowsPath(s.ListPath()) + ": File not found"
                : badIndex;
        size_t prompt = static_cast<size_t>(c.promptRow);
        size_t wrapped = (errorLine.size() + c.columns - 1) / c.columns;
        ASSERT_GT(rows.size(), prompt + wrapped);
        std::string line;
        for (size_t i = 0; i < wrapped; i++)
            line += rows[prompt + i];
        EXPECT_EQ(line, errorLine);
        EXPECT_EQ(rows[prompt + wrapped], "rc=" + std::to_string(c.exitCode));
        // The title in the PC's yellow, the console's bright yellow.
        std::vector<std::vector<Cell>> cells = ParseCapture(pane->Capture(true, true));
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
    auto pane = WinePane(250, 40, program, run, "; echo rc=$?");
    ASSERT_TRUE(pane->done());
    std::string shown;
    for (const std::string& row : pane->Rows())
        shown += row + "\n";
    EXPECT_NE(shown.find("could not be stored in " + WindowsPath(program) + ": it is read-only"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("rc=3"), std::string::npos) << shown;
}

} // namespace

namespace {

// A locale of its own for Wine, made where the system has none installed:
// Wine takes the console's code page from the locale's language. Empty where
// it cannot be made.
std::string MadeLocales(const ScratchDir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string language = name.substr(0, name.find('.'));
        std::string made = ShellOutput("localedef -i " + language + " -f UTF-8 " +
                                       ShellQuoted(dir.file(name)) + " >/dev/null 2>&1; echo $?");
        if (made != "0\n")
            return "";
    }
    return dir.path();
}

} // namespace

// The list's bytes and RL's are in the console's own code page, 850 or 866
// here, not 437: the views and the screen show them as that code page has them.
TEST(WindowsConsole, TheListAndRLShowAsTheConsolesCodePageHasThem) {
    struct Case {
        std::string locale, bytes, shown;
    } cases[] = {
        {"de_DE.UTF-8", "Configura\x87\xC6o", "Configura\xC3\xA7\xC3\xA3o"},
        {"ru_RU.UTF-8", "\x84\xA0\xAD\xAD\xEB\xA5",
         "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5"},
    };
    ScratchDir locales;
    std::string localePath = MadeLocales(locales, {"de_DE.UTF-8", "ru_RU.UTF-8"});
    if (localePath.empty())
        GTEST_SKIP() << "localedef cannot make de_DE and ru_RU (Debian's locales package)";
    ASSERT_EQ(EnsureWinePrefix(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList("one\r\n" + c.bytes + "\r\n");
        WinRun run;
        run.env = {{"LOCPATH", localePath}, {"LC_ALL", c.locale}};
        run.cwd = s.dir.path();
        run.args = {"/L"};
        auto view = WinePane(80, 12, s.Exe(), run, "; echo rc=$?");
        ASSERT_TRUE(view->done());
        std::vector<std::string> rows = view->Rows();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[1].substr(0, rows[1].find_last_not_of(' ') + 1), ">2      " + c.shown);

        // No target there: the error screen names the path that RL gives.
        run.args = {};
        run.env["RL"] = "/no/" + c.shown;
        auto screen = WinePane(80, 12, s.Exe(), run, "; echo rc=$?");
        ASSERT_TRUE(screen->done());
        std::string shown;
        for (const std::string& row : screen->Rows())
            shown += row;
        EXPECT_NE(shown.find("'/no/" + c.shown + "\\STORE.DAT'"), std::string::npos) << shown;
        EXPECT_NE(shown.find("rc=1"), std::string::npos) << shown;
    }
}
