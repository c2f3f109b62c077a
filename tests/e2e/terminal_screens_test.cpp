// The screens as a user sees them on a real terminal: rotline as it ships run
// from a shell in a tmux pane that already holds text, the pane read back with
// what scrolled off its top. The screen comes below that text, like any
// command's output, from the start of a line of its own, and the shell's next
// prompt on a row of its own below it; a run that fails says why on standard
// error, on the rows between. A pane shorter than the screen scrolls as it
// does for any output, and loses no row.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/tmux.h"

namespace {

const std::vector<std::string> kTextAbove = {"text that was there before", "and more",
                                             "$ ./rotline"};

// The shell's part: the text above (and text without a line end after it, as
// `printf abc; rotline` leaves), the run, then its exit code where the next
// prompt would come.
std::string ShellRun(const Scenario& s, const std::string& args, const std::string& midLine) {
    std::string above;
    for (const std::string& row : kTextAbove)
        above += row + "\\n";
    return "printf " + ShellQuoted(above + midLine) + "; cd " + ShellQuoted(s.RunDir()) +
           " && RL=" + ShellQuoted(s.env.at("RL")) + " ./rotline " +
           (args.empty() ? "" : ShellQuoted(args)) + "; echo rc=$?";
}

// The same run into a pipe, on a screen of the pane's size (25 rows at least,
// as a PC text mode has): its plain rows.
std::vector<std::string> PlainRows(const std::string& list, const std::string& rl,
                                   const std::string& args, int columns, int rows) {
    Scenario twin;
    if (!list.empty())
        twin.WriteList(list);
    twin.WriteTarget(MakeTargetRecord());
    twin.env["RL"] = rl.empty() ? twin.DataDir() : rl;
    twin.env["ROTLINE_TEST_VIDEO"] =
        "cols=" + std::to_string(columns) + ",rows=" + std::to_string(rows < 25 ? 25 : rows);
    std::istringstream out(
        twin.RunApart(args.empty() ? std::vector<std::string>{} : std::vector<std::string>{args})
            .out);
    std::vector<std::string> plain;
    for (std::string row; std::getline(out, row);)
        plain.push_back(row);
    return plain;
}

std::string BadIndex(const std::string& argument) {
    return "rotline: invalid argument '" + argument +
           "' (the index of a line is 1..32766, or $ and hex digits)";
}

} // namespace

TEST(TerminalScreens, EachScreenComesBelowTheTextAboveAndThePromptBelowIt) {
    const std::string title = "rotline version 1.0 - rotates a text field through a list";
    // A directory long enough that the error row runs on past row 4 on 50 columns.
    const std::string farAway = "/no/such/directory/" + std::string(40, 'd');
    struct Case {
        const char* what;
        std::string list; // empty: no list file
        std::string rl;   // empty: the scenario's data directory
        std::string args;
        int columns, rows;
        int exitCode;
        std::string firstRow;
        int promptRow; // counted from the screen's top row, where the cursor is left
        // The line on standard error from that row on, wrapped at the pane's
        // edge, and the prompt below it; none for a success.
        std::string errorLine;    // "no list": the line of a list that is not there
        std::string midLine = ""; // text the cursor stands after, on its line
    } cases[] = {
        {"completion", "alpha\r\n", "", "", 80, 25, kExitDone, title, 5, ""},
        {"help", "alpha\r\n", "", "0", 80, 25, kExitUsage, title, 20, BadIndex("0")},
        {"error", "", "", "", 80, 25, kExitFatal, title, 4, "no list"},
        // The last row's "index." runs on into row 5, where the program puts the cursor.
        {"completion, narrow", "alpha\r\n", "", "", 50, 12, kExitDone, title.substr(0, 50), 6, ""},
        // Twelve rows: the help screen scrolls through them whole. Its rows of
        // 80 columns run on over one another at 50, the last onto the cursor's
        // row, so the cursor goes below.
        {"help, narrow", "alpha\r\n", "", "x", 50, 12, kExitUsage, title.substr(0, 50), 21,
         BadIndex("x")},
        {"help, 15 rows", "alpha\r\n", "", "x", 80, 15, kExitUsage, title, 20, BadIndex("x")},
        {"error on two rows", "", "", "", 80, 2, kExitFatal, title, 4, "no list"},
        {"error row past row 4", "alpha\r\n", farAway, "", 50, 12, kExitFatal, title.substr(0, 50),
         5,
         "rotline: cannot open " + farAway + "/STORE.DAT: the directory " + farAway +
             " does not exist"},
        {"completion, wide", "alpha\r\n", "", "", 200, 60, kExitDone, title, 5, ""},
        {"help, wide", "alpha\r\n", "", "$7FFF", 200, 60, kExitUsage, title, 20, BadIndex("$7FFF")},
        // The cursor after text on its line: the screen starts on the next.
        {"completion after text", "alpha\r\n", "", "", 80, 25, kExitDone, title, 5, "", "abc"},
        {"error after text", "", "", "", 40, 12, kExitFatal, title.substr(0, 40), 4, "no list",
         std::string(39, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(ROTLINE_SHIPPED_BIN);
        if (!c.list.empty())
            s.WriteList(c.list);
        s.WriteTarget(MakeTargetRecord());
        if (!c.rl.empty())
            s.env["RL"] = c.rl;
        TmuxPane pane(c.columns, c.rows, ShellRun(s, c.args, c.midLine));
        ASSERT_TRUE(pane.done());
        std::vector<std::string> rows = pane.Rows(true);

        std::vector<std::string> plain = PlainRows(c.list, c.rl, c.args, c.columns, c.rows);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain[0], c.firstRow);
        // Nothing above is gone, the screen follows right below it, row for row
        // as a pipe gets it, and the prompt has a row of its own below the screen.
        std::vector<std::string> above = kTextAbove;
        if (!c.midLine.empty())
            above.push_back(c.midLine);
        ASSERT_GE(rows.size(), above.size() + c.promptRow + 1);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + above.size()), above);
        auto screen = rows.begin() + above.size();
        EXPECT_EQ(std::vector<std::string>(screen, screen + plain.size()), plain);
        ASSERT_GE(c.promptRow, static_cast<int>(plain.size()));
        for (auto row = screen + plain.size(); row != screen + c.promptRow; ++row)
            EXPECT_EQ(*row, "");
        auto prompt = screen + c.promptRow;
        EXPECT_EQ(c.errorLine.empty(), c.exitCode == kExitDone);
        if (!c.errorLine.empty()) {
            const std::string errorLine =
                c.errorLine == "no list"
                    ? "rotline: cannot open " + s.ListPath() + ": No such file or directory"
                    : c.errorLine;
            size_t wrapped = (errorLine.size() + c.columns - 1) / c.columns;
            ASSERT_GE(static_cast<size_t>(rows.end() - prompt), wrapped + 1);
            std::string line;
            for (size_t i = 0; i < wrapped; i++)
                line += prompt[i];
            EXPECT_EQ(line, errorLine);
            prompt += wrapped;
        }
        EXPECT_EQ(*prompt, "rc=" + std::to_string(c.exitCode));
        EXPECT_TRUE(NoBlackBackground(ParseCapture(pane.Capture(true, true))));
    }
}

// A directory named in UTF-8, as Linux names them, shows as its characters,
// on a terminal and into a pipe alike.
TEST(TerminalScreens, AUtf8DirectoryShowsAsItsCharacters) {
    const std::string dir = "/no/Gr\xC3\xBC\xC3\x9F"
                            "e/\xE6\x97\xA5\xE6\x9C\xAC";
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("alpha\r\n");
    s.env["RL"] = dir;
    TmuxPane pane(80, 25, ShellRun(s, "", ""));
    ASSERT_TRUE(pane.done());
    std::string shown;
    for (const std::string& row : pane.Rows(true))
        shown += row;
    EXPECT_NE(shown.find("'" + dir), std::string::npos) << shown;
    EXPECT_NE(s.RunApart({}).out.find("'" + dir), std::string::npos);
}
