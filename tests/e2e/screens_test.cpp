// The three screens, cell by cell: character and attribute of every cell of the
// screen the program leaves behind, and where the cursor stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

constexpr uint8_t kCyan = 3, kGrey = 7, kLightRed = 12, kYellow = 14, kWhite = 15;

// The screen a run should leave: blanks in light grey, then each row's text
// written as video memory takes it, running on past a row's end.
struct ExpectedScreen {
    int columns, rows;
    int cursorColumn = 0, cursorRow = 0;
    std::vector<uint8_t> cells;

    explicit ExpectedScreen(int columns_ = 80, int rows_ = 25)
        : columns(columns_), rows(rows_), cells(static_cast<size_t>(columns_ * rows_ * 2)) {
        for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = kGrey;
        }
    }
    void Write(int column, int row, uint8_t attribute, const std::string& text) {
        size_t at = static_cast<size_t>(row * columns + column) * 2;
        for (char c : text) {
            cells[at] = static_cast<uint8_t>(c);
            cells[at + 1] = attribute;
            at += 2;
        }
    }
};

testing::AssertionResult SameScreen(const ScreenDump& shown, const ExpectedScreen& expected) {
    if (shown.columns != expected.columns || shown.rows != expected.rows)
        return testing::AssertionFailure()
               << "geometry " << shown.columns << "x" << shown.rows << ", expected "
               << expected.columns << "x" << expected.rows;
    for (size_t i = 0; i < expected.cells.size(); i += 2) {
        if (shown.cells[i] != expected.cells[i] || shown.cells[i + 1] != expected.cells[i + 1]) {
            int cell = static_cast<int>(i / 2);
            return testing::AssertionFailure()
                   << "cell column " << cell % expected.columns << " row "
                   << cell / expected.columns << " holds '" << shown.cells[i] << "' attribute "
                   << int(shown.cells[i + 1]) << ", expected '" << expected.cells[i]
                   << "' attribute " << int(expected.cells[i + 1]);
        }
    }
    if (shown.cursorColumn != expected.cursorColumn || shown.cursorRow != expected.cursorRow)
        return testing::AssertionFailure()
               << "cursor at " << shown.cursorColumn << "," << shown.cursorRow << ", expected "
               << expected.cursorColumn << "," << expected.cursorRow;
    return testing::AssertionSuccess();
}

ExpectedScreen TitledScreen(int columns = 80, int rows = 25) {
    ExpectedScreen e(columns, rows);
    e.Write(0, 0, kYellow, TitleRow());
    return e;
}

TEST(Screens, CompletionScreen) {
    Scenario s;
    s.WriteList("alpha\r\n");
    s.WriteTarget(MakeTargetRecord());
    RunResult r = s.Run();
    ASSERT_EQ(r.exitCode, kExitDone) << r.out;
    ExpectedScreen e = TitledScreen();
    e.Write(0, 2, kCyan, Msg("MsgDoneLead") + " " + Msg("MsgProgramTitle"));
    e.Write(0, 4, kLightRed, Msg("MsgDoneNote"));
    e.cursorColumn = 0;
    e.cursorRow = 5;
    EXPECT_TRUE(SameScreen(s.Screen(), e));
}

ExpectedScreen UsageScreenOf(int columns, int rows) {
    ExpectedScreen e = TitledScreen(columns, rows);
    e.Write(0, 2, kCyan, Msg("MsgUsage01"));
    e.Write(0, 4, kGrey, Msg("MsgUsage02"));
    e.Write(0, 5, kGrey, Msg("MsgUsage03"));
    e.Write(5, 7, kWhite, Msg("MsgUsage04"));
    e.Write(5, 8, kWhite, ";");
    e.Write(5, 9, kWhite, Msg("MsgUsage05"));
    e.Write(5, 10, kWhite, Msg("MsgUsage06"));
    e.Write(0, 12, kGrey, Msg("MsgUsage07"));
    e.Write(0, 13, kGrey, Msg("MsgUsage08"));
    e.Write(0, 15, kGrey, Msg("MsgUsage09"));
    e.Write(0, 17, kGrey, Msg("MsgUsage10"));
    e.Write(0, 18, kGrey, Msg("MsgUsage11"));
    e.Write(0, 19, kGrey, Msg("MsgUsage12"));
    e.cursorRow = 20;
    return e;
}

TEST(Screens, UsageScreen) {
    Scenario s;
    RunResult r = s.Run({"0"});
    ASSERT_EQ(r.exitCode, kExitUsage) << r.out;
    EXPECT_TRUE(SameScreen(s.Screen(), UsageScreenOf(80, 25)));
}

TEST(Screens, RowsRunOnPastTheEdgeOfANarrowScreen) {
    // On 40 columns every long row continues on the next screen row, and a row
    // drawn later overwrites what an earlier one put there.
    Scenario s;
    s.env["ROTLINE_TEST_VIDEO"] = "mode=1,cols=40,rows=25";
    RunResult r = s.Run({"0"});
    ASSERT_EQ(r.exitCode, kExitUsage) << r.out;
    EXPECT_TRUE(SameScreen(s.Screen(), UsageScreenOf(40, 25)));
}

TEST(Screens, ErrorScreen) {
    Scenario s;
    RunResult r = s.Run();
    ASSERT_EQ(r.exitCode, kExitFatal) << r.out;
    ExpectedScreen e = TitledScreen();
    e.Write(0, 2, kGrey, ErrorRow(ListFailure("MsgOpenFail")));
    e.cursorRow = 4;
    EXPECT_TRUE(SameScreen(s.Screen(), e));
}

TEST(Screens, LongErrorRowIsCutAt255AndRunsOnOverTheNextRows) {
    Scenario s;
    s.WriteList("alpha\r\n");
    std::string dir = s.DataDir() + "/" + std::string(200, 'd');
    s.env["RL"] = dir;
    RunResult r = s.Run();
    ASSERT_EQ(r.exitCode, kExitFatal) << r.out;
    std::string row = ErrorRow(FirstOpenMessage(dir + "\\" + Msg("MsgTargetFileName")));
    ASSERT_EQ(row.size(), 255u);
    ExpectedScreen e = TitledScreen();
    e.Write(0, 2, kGrey, row);
    // The cursor goes to row 4 even though the error row reaches row 5.
    e.cursorRow = 4;
    EXPECT_TRUE(SameScreen(s.Screen(), e));
}

} // namespace
