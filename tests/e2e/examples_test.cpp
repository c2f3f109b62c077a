// The examples the README gives, run as it gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

// The scripts are run in place from the source tree, so each test gives them scratch paths to
// write to.
const std::string kExamples = std::string(ROTLINE_SOURCE_DIR) + "/examples";

} // namespace

TEST(Examples, MakeStoreMakesOneRecordTheProgramTakes) {
    Scenario s;
    // Only the echoed status may come back, so the script must also print nothing on standard
    // output when it succeeds.
    ASSERT_EQ(ShellOutput(kExamples + "/make-store.sh " + ShellQuoted(s.TargetPath()) +
                          " 'first text'; echo $?"),
              "0\n");
    std::string store = s.Target();
    ASSERT_EQ(store.size(), kRecordSize);
    // The version is stored low byte first: 00 02 is 0x0200, or 512, the lowest the program takes.
    // The explicit length 2 is needed because the text begins with a zero byte.
    EXPECT_EQ(store.substr(0, 2), std::string("\x00\x02", 2));
    EXPECT_EQ(SlotText(store), "first text");
    s.WriteList("alpha\r\nbeta\r\n");
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    // A fresh program run without an argument writes the list's second line.
    EXPECT_EQ(SlotText(s.Target()), "beta");
}

// Misuse makes nothing: no file named like an option, no file at all.
TEST(Examples, MakeStoreShowsItsUsageAndMakesNoFileOnMisuse) {
    // args goes into the shell command unquoted, so "a b c" is three arguments and "" is none.
    // exitCode is text because it is compared with what echo prints.
    struct Case {
        const char* args;
        const char* exitCode;
        bool usageOnStdout;
    };
    const std::vector<Case> cases = {
        {"", "2", false},          {"-h", "0", true},     {"--help", "0", true}, {"-x", "2", false},
        {"--help-me", "2", false}, {"-- -y", "2", false}, {"a b c", "2", false}, {"-f", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ScratchDir dir;
        std::string script =
            "cd " + ShellQuoted(dir.path()) + " && " + kExamples + "/make-store.sh " + c.args;
        // out and err are created in the scratch directory itself, which is why the scan below
        // passes over them.
        EXPECT_EQ(ShellOutput(script + " >out 2>err; echo $?"), std::string(c.exitCode) + "\n");
        std::string shown = ReadWholeFile(dir.file(c.usageOnStdout ? "out" : "err"));
        EXPECT_NE(shown.find("usage: make-store.sh"), std::string::npos) << shown;
        std::vector<std::string> made;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "out" && entry.path().filename() != "err")
                made.push_back(entry.path().filename());
        EXPECT_EQ(made, std::vector<std::string>{});
    }
}

TEST(Examples, MakeStoreKeepsAnExistingFileUnlessToldToReplaceIt) {
    Scenario s;
    const std::string make = kExamples + "/make-store.sh ";
    s.WriteTarget(MakeTargetRecord());
    const std::string before = s.Target();
    // The order of the redirections matters: standard error takes over the captured pipe before
    // standard output is dropped. The other way round, the message would be lost too.
    EXPECT_EQ(ShellOutput(make + ShellQuoted(s.TargetPath()) + " new 2>&1 >/dev/null; echo $?"),
              "make-store.sh: " + s.TargetPath() + " exists; it is kept (-f replaces it)\n1\n");
    EXPECT_TRUE(s.Target() == before);
    EXPECT_EQ(ShellOutput(make + "-f " + ShellQuoted(s.TargetPath()) + " new; echo $?"), "0\n");
    EXPECT_EQ(s.Target().size(), kRecordSize);
    EXPECT_EQ(SlotText(s.Target()), "new");
    // Nothing is left beside it.
    EXPECT_EQ(ShellOutput("ls -A " + ShellQuoted(s.DataDir())), "STORE.DAT\n");
}

#ifdef ROTLINE_EXE
// The script ends with the DOS program's exit code and prints the screen it left.
TEST(Examples, DosboxRunEndsWithTheDosProgramsExitCodeAndShowsItsScreen) {
    // The captured screen gets its own directory, so it never appears among the files the DOS
    // program runs beside.
    ScratchDir dir, out;
    CopyFile(ROTLINE_EXE, dir.file("ROTLINE.EXE"));
    CopyFile(kExamples + "/ROTLINE.LST", dir.file("ROTLINE.LST"));
    WriteWholeFile(dir.file("STORE.DAT"), MakeTargetRecord());
    // how: the variables set before the script; then its arguments.
    auto run = [&](const std::string& how, const std::string& index = "") {
        // An assignment in how, such as DOSRL=, holds for this one command. Each run overwrites
        // the screen file, so screen() shows the latest run only.
        return ShellOutput(how + " " + kExamples + "/dosbox-run.sh " + ShellQuoted(dir.path()) +
                           " " + index + " >" + ShellQuoted(out.file("screen")) +
                           " 2>/dev/null; echo $?");
    };
    auto screen = [&] { return ReadWholeFile(out.file("screen")); };
    EXPECT_EQ(run(""), "0\n");
    EXPECT_EQ(SlotText(ReadWholeFile(dir.file("STORE.DAT"))),
              "Remember to lock your screen when you leave your desk.");
    EXPECT_EQ(screen().rfind(TitleRow() + "\n", 0), 0u) << screen();
    // Index 0 lies just below the valid range 1..32766.
    EXPECT_EQ(run("", "0"), "2\n");
    // DOSRL set and empty: the program runs with RL not set.
    EXPECT_EQ(run("DOSRL="), "1\n");
    EXPECT_NE(screen().find(ErrorRow(MissingVariableMessage())), std::string::npos) << screen();
    // The list goes last because the earlier runs need it. A missing variable also ends with 1, so
    // only the screen text tells the two failures apart.
    std::filesystem::remove(dir.file("ROTLINE.LST"));
    EXPECT_EQ(run(""), "1\n");
    EXPECT_NE(screen().find(ErrorRow(ListFailure("MsgOpenFail"))), std::string::npos) << screen();
}
#endif

namespace {

// The lines of the first block of `text` that starts with a line holding
// `first`, up to the line holding `last`.
std::string BlockOf(const std::string& text, const std::string& first, const std::string& last) {
    size_t from = text.rfind('\n', text.find(first)) + 1;
    size_t to = text.find('\n', text.find(last, from));
    return text.substr(from, to - from + 1);
}

// The trial block of README (Markdown, indented) or of the man page (roff),
// as it is pasted into a shell.
std::string TrialBlock(bool manPage) {
    std::string text = ReadWholeFile(std::string(ROTLINE_SOURCE_DIR) +
                                     (manPage ? "/doc/rotline.1" : "/README.md"));
    if (!manPage)
        return BlockOf(text, "try=$(mktemp -d)", "'$1F'");
    // The lines of the .nf blocks from the one that sets ex= to the one that
    // takes line 31, roff's escapes made plain.
    std::istringstream roff(text.substr(text.rfind(".nf\n", text.find("ex=/usr/share"))));
    std::string shell;
    bool inBlock = false;
    for (std::string line; std::getline(roff, line);) {
        if (line == ".nf" || line == ".fi") {
            inBlock = line == ".nf";
            if (!inBlock && shell.find("$1F") != std::string::npos)
                break;
            continue;
        }
        if (!inBlock)
            continue;
        for (size_t at = 0; at < line.size(); at++) {
            if (line.compare(at, 2, "\\-") == 0)
                shell += '-', at++;
            else if (line.compare(at, 4, "\\(aq") == 0)
                shell += '\'', at += 3;
            else
                shell += line[at];
        }
        shell += '\n';
    }
    return shell;
}

} // namespace

// The trial as README and the man page give it, pasted into a clean shell in
// the top directory of the tree: it runs in a directory of its own that only
// its user may write, and where a step fails the steps after it do not run.
TEST(Examples, TheTrialBlocksRunInAPrivateDirectoryAndStopAtTheFirstFailure) {
    for (bool manPage : {false, true}) {
        for (bool programThere : {true, false}) {
            SCOPED_TRACE(std::string(manPage ? "man page" : "README") +
                         (programThere ? "" : ", without the program"));
            std::string block = TrialBlock(manPage);
            // The program the demo builds is the one this tree ships.
            const std::string built =
                manPage ? "$PWD/build/release/rotline" : "build/release/rotline";
            size_t at = block.find(built);
            ASSERT_NE(at, std::string::npos) << block;
            ScratchDir out, bin;
            CopyFile(ROTLINE_SHIPPED_BIN, bin.file("rotline"));
            block.replace(at, built.size(),
                          programThere ? bin.file("rotline") : bin.file("absent"));
            WriteWholeFile(out.file("block.sh"),
                           block + "\necho \"status $?\"\nstat -c %a \"$try\" && ls \"$try\"\n");
            std::string shown =
                ShellOutput("cd " + ShellQuoted(ROTLINE_SOURCE_DIR) +
                            " && env -i PATH=\"$PATH\" HOME=" + ShellQuoted(out.path()) +
                            " TMPDIR=" + ShellQuoted(out.path()) + " bash " +
                            ShellQuoted(out.file("block.sh")) + " 2>&1");
            if (programThere) {
                EXPECT_NE(shown.find("status 0\n700\nROTLINE.LST\nSTORE.DAT\nrotline\n"),
                          std::string::npos)
                    << shown;
                EXPECT_NE(shown.find(TitleRow()), std::string::npos) << shown;
            } else {
                EXPECT_EQ(shown.find("status 0\n"), std::string::npos) << shown;
                EXPECT_EQ(shown.find(TitleRow()), std::string::npos) << shown;
                EXPECT_NE(shown.find("700\n"), std::string::npos) << shown;
            }
        }
    }
}

// The lasting copy README makes, in a home that holds a clone of the source at
// ~/rotline, and the crontab entry's command run as cron runs it (sh, HOME and
// the entry's RL): it moves on from run to run, and the clone is not touched.
TEST(Examples, TheCronEntryRunsTheLastingCopyBesideAClone) {
    ScratchDir home, data;
    std::filesystem::create_directory(home.file("rotline"));
    WriteWholeFile(home.file("rotline/README.md"), "a clone\n");
    ASSERT_EQ(ShellOutput(kExamples + "/make-store.sh " + ShellQuoted(data.file("STORE.DAT")) +
                          " >/dev/null; echo $?"),
              "0\n");
    const std::string env = "env -i HOME=" + ShellQuoted(home.path()) +
                            " PATH=/usr/bin:/bin RL=" + ShellQuoted(data.path()) + " sh -c ";
    ASSERT_EQ(ShellOutput(env +
                          ShellQuoted("mkdir -p ~/.local/bin ~/.local/share/rotline && install -m "
                                      "755 " +
                                      ShellQuoted(ROTLINE_SHIPPED_BIN) +
                                      " ~/.local/bin/rotline "
                                      "&& cp " +
                                      ShellQuoted(kExamples + "/ROTLINE.LST") +
                                      " ~/.local/share/rotline/") +
                          "; echo $?"),
              "0\n");
    std::string entry;
    std::istringstream cron(ReadWholeFile(kExamples + "/rotline.cron"));
    for (std::string line; std::getline(cron, line);)
        if (!line.empty() && line[0] != '#' && line.find("RL=") != 0)
            entry = line;
    // The five time fields go; the rest is the command cron gives sh.
    std::istringstream fields(entry);
    std::string field;
    for (int i = 0; i < 5; i++)
        fields >> field;
    std::string command;
    std::getline(fields >> std::ws, command);
    ASSERT_NE(command, "");
    std::string stored;
    for (int run = 0; run < 2; run++) {
        EXPECT_EQ(ShellOutput(env + ShellQuoted(command) + " 2>&1; echo $?"), "0\n") << command;
        EXPECT_NE(SlotText(ReadWholeFile(data.file("STORE.DAT"))), stored);
        stored = SlotText(ReadWholeFile(data.file("STORE.DAT")));
    }
    EXPECT_EQ(ReadWholeFile(home.file("rotline/README.md")), "a clone\n");
}
