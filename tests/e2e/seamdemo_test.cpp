// The hosted backend end to end, through a small program on the machine seam:
// the end screen on a real terminal (tmux) and on a pipe, the break, the
// self-update of a running executable, and the test build's video, dump and
// fault hooks. What rotline itself shows and reports is tested on rotline.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/run.h"
#include "support/scratch.h"
#include "support/screendump.h"
#include "support/tmux.h"

namespace {

// The ends a terminal alone can show are tested in a tmux pane, which is asked for its glyphs,
// colours and cursor once the demo is done. RunDemo covers the ends that come back through a pipe
// as text and an exit code, and the break test forks by hand because it has to signal a program
// that is still running. The expected values follow from what Draw pokes into video memory, so a
// change to its rows or attributes must be made here too. The persist command rewrites the image
// it runs from, so successful stores are made on a scratch copy and not on this shared binary.
const std::string kDemo = SEAMDEMO_BIN;

// The program run with a clean environment of env alone, standard output a pipe.
RunResult RunDemo(const std::string& program, const std::string& what,
                  const std::map<std::string, std::string>& env = {}) {
    RunOptions options;
    options.args = {what};
    // Settings in the caller's own shell, such as NO_COLOR or a ROTLINE_ hook, would otherwise
    // change the result.
    options.env = env;
    return RunProgram(program, options);
}

} // namespace

TEST(SeamDemoTerminal, ThePaneShowsTheRowsInUseWithTheirColoursAndTheCursorWhereSet) {
    TmuxPane pane(80, 25, kDemo + " draw");
    ASSERT_TRUE(pane.done());
    auto rows = ParseCapture(pane.Capture(true));
    // The checks below index rows up to 24.
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(Glyphs(rows[0], 0, 10), " Seam demo");
    // Attribute 0x1F is bright white on blue: 15 becomes code 97, and DOS blue, 1, becomes 44
    // because ANSI numbers blue as 4.
    EXPECT_EQ(rows[0][1].foreground, 97);
    EXPECT_EQ(rows[0][79].background, 44);
    EXPECT_EQ(Glyphs(rows[2], 2, 12), "╔══════════╗");
    EXPECT_EQ(rows[2][2].foreground, 93);
    // Background 0 is expected as the terminal's default, 49, not as black, 40.
    EXPECT_EQ(rows[2][2].background, 49);
    EXPECT_EQ(Glyphs(rows[3], 2, 12), "║ ☺ smile  ║");
    EXPECT_EQ(rows[3][4].foreground, 97);
    EXPECT_EQ(rows[3][4].background, 41);
    // One column more than the 20 shades is asked for, so a glyph in column 20 would fail.
    EXPECT_EQ(Glyphs(rows[6], 0, 21), "░░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(rows[6][0].foreground, 32);
    EXPECT_EQ(Glyphs(rows[7], 0, 12), "café ¢£ πΣ √");
    EXPECT_EQ(rows[7][0].foreground, 96);
    // Rows that fill their last column, and nothing moved.
    EXPECT_EQ(Glyphs(rows[8], 0, 80), std::string(80, '-'));
    // The plain attribute 0x07 takes the default foreground, 39, not white, 37.
    EXPECT_EQ(rows[8][0].foreground, 39);
    EXPECT_EQ(Glyphs(rows[9], 0, 80), std::string(80, '#'));
    // Attribute 0x70 is reverse video, so here black has to be a real colour: 30 on 47.
    EXPECT_EQ(rows[9][79].foreground, 30);
    EXPECT_EQ(rows[9][79].background, 47);
    for (size_t r = 10; r < 25; r++)
        EXPECT_EQ(Glyphs(rows[r], 0, 80), "") << r;
    EXPECT_TRUE(NoBlackBackground(rows));
    EXPECT_EQ(pane.Cursor(), "10 12\n");
}

TEST(SeamDemoTerminal, ACursorOffTheScreenIsLeftBelowTheRowsInUse) {
    TmuxPane pane(80, 25, kDemo + " hidden");
    ASSERT_TRUE(pane.done());
    auto rows = ParseCapture(pane.Capture(false));
    EXPECT_EQ(Glyphs(rows[0], 0, 10), " Seam demo");
    EXPECT_EQ(Glyphs(rows[9], 0, 80), std::string(80, '#'));
    // The demo asks for row 26 of a 25-row screen. Rows 0 to 9 are in use, so the cursor ends at
    // the start of row 10.
    EXPECT_EQ(pane.Cursor(), "0 10\n");
}

TEST(SeamDemoTerminal, NoColorAndADumbTerminalGetTheScreenWithoutColours) {
    {
        TmuxPane pane(80, 25, "NO_COLOR=1 " + kDemo + " draw");
        ASSERT_TRUE(pane.done());
        auto rows = ParseCapture(pane.Capture(true));
        EXPECT_EQ(Glyphs(rows[3], 2, 12), "║ ☺ smile  ║");
        for (const auto& row : rows)
            for (const Cell& cell : row)
                EXPECT_TRUE(cell.foreground == 39 && cell.background == 49) << cell.glyph;
        // Only the colours go: the cursor is still placed as the demo set it.
        EXPECT_EQ(pane.Cursor(), "10 12\n");
    }
    // Plain rows, one after the other from where the terminal's cursor was.
    TmuxPane pane(80, 25, "TERM=dumb " + kDemo + " draw");
    ASSERT_TRUE(pane.done());
    auto rows = ParseCapture(pane.Capture(true));
    EXPECT_EQ(Glyphs(rows[0], 0, 10), " Seam demo");
    EXPECT_EQ(rows[0][1].background, 49);
    EXPECT_EQ(Glyphs(rows[9], 0, 80), std::string(80, '#'));
    EXPECT_EQ(pane.Cursor(), "0 10\n");
}

TEST(SeamDemoTerminal, AHugeTerminalGetsTheCappedScreen) {
    TmuxPane pane(300, 40, kDemo + " draw");
    ASSERT_TRUE(pane.done());
    auto rows = ParseCapture(pane.Capture(false));
    ASSERT_GE(rows.size(), 40u);
    std::string last = Glyphs(rows[9], 0, 300);
    // The demo reads its width from one byte, so 255 columns are the most it can fill. The other
    // 45 of the pane may be captured as blanks and are trimmed first.
    EXPECT_EQ(last.substr(0, last.find_last_not_of(' ') + 1), std::string(255, '#'));
    EXPECT_EQ(pane.Width(), "300\n");
    EXPECT_EQ(pane.Cursor(), "10 12\n");
}

TEST(SeamDemoPipe, AScreenOnAPipeIsPlainText) {
    RunResult r = RunDemo(kDemo, "draw");
    EXPECT_EQ(r.exitCode, 0);
    // Blank rows between the drawn ones stay as empty lines, while trailing blanks and the unused
    // rows after row 9 are dropped.
    std::string expected = " Seam demo\n\n  ╔══════════╗\n  ║ ☺ smile  ║\n  ╚══════════╝\n\n" +
                           std::string("░░░░░░░░░░░░░░░░░░░░\ncafé ¢£ πΣ √\n") +
                           std::string(80, '-') + "\n" + std::string(80, '#') + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST(SeamDemoPipe, ABreakEndsTheRunAtOnceWithExitCode255AndNoMessage) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        execl(kDemo.c_str(), kDemo.c_str(), "wait", nullptr);
        _exit(127);
    }
    // As long as the parent holds a write end, the last read could not see the end of the pipe.
    close(out[1]);
    char ready[6];
    // Waiting for "ready\n" means the signal comes after the machine has started. If execl fails,
    // the read gets 0 bytes and the test stops here.
    ASSERT_EQ(read(out[0], ready, sizeof ready), 6);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    char rest[64];
    // A result of 0 is the end of the pipe: the demo wrote nothing between the signal and its
    // exit.
    EXPECT_EQ(read(out[0], rest, sizeof rest), 0);
    close(out[0]);
    // A process killed by SIGINT itself would fail here, so the break must be turned into an
    // ordinary exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(SeamDemoSelfUpdate, TheRunningExecutableStoresItsCounterForTheNextRun) {
    ScratchDir dir;
    std::string copy = dir.file("demo");
    CopyFile(kDemo, copy);
    std::string before = ReadWholeFile(copy);
    for (int run = 0; run < 3; run++) {
        RunResult r = RunDemo(copy, "persist");
        // The exit code is the result of Persist, 0 only if the counter was found and both digits
        // were written.
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, "counter " + std::to_string(run) + "\n");
    }
    std::string after = ReadWholeFile(copy);
    ASSERT_EQ(after.size(), before.size());
    size_t differ = 0;
    for (size_t i = 0; i < after.size(); i++)
        differ += after[i] != before[i];
    EXPECT_EQ(differ, 1u); // "00" became "03"
    EXPECT_TRUE(std::filesystem::is_regular_file(copy));
    // The copy is still alone in its directory, so the update left no temporary or backup file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    // The original was not touched.
    EXPECT_EQ(RunDemo(kDemo, "persist", {{"ROTLINE_FAULT", "1:5"}}).out, "counter 0\n");
}

TEST(SeamDemoHooks, TheTestVideoSetsTheAdapterAndTheDumpSavesTheScreen) {
    ScratchDir dir;
    struct Case {
        std::string video;
        int columns, rows;
        // The row byte holds the last row's number, so 42 gives 43 rows on the EGA, while the CGA
        // case stays at 25 with the same byte.
        uint16_t segment;
    } cases[] = {{"adapter=ega,cols=40,rowbyte=42", 40, 43, 0xB800},
                 {"adapter=cga,cols=80,rowbyte=42", 80, 25, 0xB800},
                 {"adapter=hercules,rows=25", 80, 25, 0xB000},
                 {"adapter=vga,mode=0x03,cols=132,rows=60,cursor=1:2", 132, 60, 0xB800}};
    for (const Case& c : cases) {
        RunResult r =
            RunDemo(kDemo, "draw",
                    {{"ROTLINE_TEST_VIDEO", c.video}, {"ROTLINE_SCREEN_DUMP", dir.file("dump")}});
        EXPECT_EQ(r.exitCode, 0) << c.video << r.out;
        ScreenDump d = ParseScreenDump(ReadWholeFile(dir.file("dump")));
        EXPECT_EQ(d.columns, c.columns) << c.video;
        EXPECT_EQ(d.rows, c.rows) << c.video;
        EXPECT_EQ(d.segment, c.segment) << c.video;
        // The last case starts with a cursor setting of its own, 1:2, and the dump must show where
        // the demo moved it.
        EXPECT_EQ(d.cursorColumn, 10);
        EXPECT_EQ(d.cursorRow, 12);
        EXPECT_EQ(d.Row(0).substr(0, 10), " Seam demo");
        // The dump keeps the raw CP437 code and attribute, where the terminal tests see the
        // translated glyph ☺.
        EXPECT_EQ(d.Char(4, 3), 0x01);
        EXPECT_EQ(d.Attr(4, 3), 0x4F);
    }
}

TEST(SeamDemoHooks, AMalformedSettingStopsTheProgramAtStartUp) {
    for (auto [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"ROTLINE_TEST_VIDEO", "adapter=mda"},
                                                          {"ROTLINE_TEST_VIDEO", "cols=256"},
                                                          {"ROTLINE_TEST_VIDEO", "cursor=3"},
                                                          {"ROTLINE_FAULT", "0:5"},
                                                          {"ROTLINE_FAULT", "3:0"},
                                                          {"ROTLINE_FAULT", "three"},
                                                          {"ROTLINE_FAULT", "3:kil"},
                                                          {"ROTLINE_FAULT", "3:stopped"}}) {
        RunResult r = RunDemo(kDemo, "draw", {{name, value}});
        // A draw that went ahead would end with 0, so 125 shows that the bad value was refused and
        // not ignored.
        EXPECT_EQ(r.exitCode, 125) << name << "=" << value;
        EXPECT_NE(r.out.find(name), std::string::npos);
    }
}
