// Every figure that the README, the man page, the DOS manual and the Windows
// readme give, checked
// against the files the build makes and the programs' behaviour: a figure
// that no longer holds, or a document that says another one, fails here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

// The documents and the licence are read below this directory, while the programs run in a
// scenario's own.
const std::string kSource = ROTLINE_SOURCE_DIR;

// A document's text with roff's escapes and every run of blanks and line ends
// made one blank, so that a phrase reads the same across a line break.
std::string Words(const std::string& document) {
    // Phrases are looked up with a plain find(), so a claim's phrase must itself be written with
    // single blanks and no line ends.
    std::string text = ReadWholeFile(kSource + "/" + document), words;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // Only roff's `\-` is resolved: `\-\-list` reads as `--list`. Other escapes stay as the
        // page spells them, which is why the man page's phrase for the $hex index holds `\(aq`.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            words += '-';
            i++;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // A blank goes in only after something that is not one, so runs shrink to one blank
            // and leading ones vanish. A single blank may remain at the end.
            if (!words.empty() && words.back() != ' ')
                words += ' ';
        } else {
            words += c;
        }
    }
    return words;
}

#ifdef ROTLINE_EXE
// The bytes of memory an MZ program takes when loaded: its image after the
// header, the paragraphs it asks for beyond it, and the PSP before it.
size_t LoadedSize(const std::string& exe) {
    // A 16-bit little-endian header field. Each byte goes through uint8_t first, or one of 80h and
    // above could sign-extend and spoil the sum. The place is not checked, so exe must hold the
    // header.
    auto word = [&](size_t at) {
        return static_cast<size_t>(static_cast<uint8_t>(exe[at]) | static_cast<uint8_t>(exe[at + 1])
                                                                       << 8);
    };
    // The size comes in 512-byte pages with the bytes used in the last one; the header and the
    // extra memory come in 16-byte paragraphs.
    size_t lastPage = word(2), pages = word(4), header = word(8), minimum = word(10);
    // The page count includes the last, partly filled page, and 0 bytes in it means a full one: 3
    // pages with 100 in the last give 1,124 bytes, 3 pages with 0 give 1,536.
    size_t file = (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
    // The header is not loaded, so it comes off. With 1,124 bytes of file, 2 paragraphs of header
    // and 10 of minimum memory this is 1124 - 32 + 160 + 256 = 1,508.
    return file - header * 16 + minimum * 16 + 256;
}
#endif

// Each call has a scenario of its own, so no stored index or target carries over from one index to
// the next.
int RunWithIndex(const std::string& index) {
    Scenario s;
    s.WriteList("alpha\r\n");
    s.WriteTarget(MakeTargetRecord());
    return s.Run({index}).exitCode;
}

// Ties what the documents say to a check of the same figure, so that neither can change alone. A
// document may appear more than once when several of its phrases rest on one check.
struct Claim {
    const char* what;
    std::vector<std::pair<std::string, std::string>> phrases; // document, phrase
    std::function<testing::AssertionResult()> holds;
};

// The detail is built by the caller whatever the outcome, but is shown only on failure.
testing::AssertionResult Holds(bool holds, const std::string& detail) {
    return holds ? testing::AssertionSuccess() : testing::AssertionFailure() << detail;
}

const std::string kReadme = "README.md", kMan = "doc/rotline.1", kDos = "doc/rotline-dos.txt",
                  kWin = "doc/rotline-win.txt";

} // namespace

// A figure that changes needs its phrases, its documents and its check changed together.
TEST(DocumentedFigures, EveryFigureHoldsForWhatTheBuildMakes) {
    std::vector<Claim> claims = {
        {"the target's record size",
         {{kReadme, "6,331-byte records"},
          {kMan, "records of 6,331 bytes"},
          {kDos, "records of 6,331 bytes"}},
         [] { return Holds(MakeTargetRecord().size() == 6331, "record size"); }},
        {"the text field's place",
         {{kReadme, "length at 1,297, characters from 1,298"},
          {kMan, "a length byte at offset 1297 followed by up to 60 characters from offset 1298"},
          {kDos,
           "a length byte at offset 1,297 followed by up to 60 characters from offset 1,298"}},
         [] {
             return Holds(kSlotLengthAt == 1297 && kSlotTextAt == 1298 && kSlotCapacity == 60,
                          "text field");
         }},
        {"the lowest record version",
         {{kReadme, "at least 512"}, {kMan, "is at least 512"}, {kDos, "must be at least 512"}},
         [] {
             Scenario s;
             s.WriteList("alpha\r\n");
             // 511 and 512 stand on either side of the limit. The target has to be replaced before
             // the second run, which happens only if the first one ended as expected.
             s.WriteTarget(MakeTargetRecord(511));
             int old = s.Run().exitCode;
             s.WriteTarget(MakeTargetRecord(512));
             return Holds(old == kExitFatal && s.Run().exitCode == kExitDone,
                          "version 511 or 512 ended otherwise");
         }},
        {"the indexes",
         {{kReadme, "1..32766"}, {kMan, "from 1 to 32766"}, {kDos, "The index is 1 to 32766"}},
         [] {
             // Both ends of the range and the neighbour beyond each. The list has a single line,
             // so 32766 also shows that a valid index past the list's end is no error.
             return Holds(RunWithIndex("1") == kExitDone && RunWithIndex("32766") == kExitDone &&
                              RunWithIndex("0") == kExitUsage &&
                              RunWithIndex("32767") == kExitUsage,
                          "an index at an end of the range");
         }},
        {"the line's length",
         {{kReadme, "only the first 60 characters of a line are used"},
          {kDos, "Only the first 60 characters of a line are used"}},
         [] {
             Scenario s;
             // One character more than the field holds, so exactly one must be lost.
             s.WriteList(std::string(61, 'x') + "\r\n");
             s.WriteTarget(MakeTargetRecord());
             s.Run({"1"});
             return Holds(SlotText(s.Target()) == std::string(60, 'x'), "line not cut at 60");
         }},
        {"the line a fresh copy writes first",
         {{kReadme, "A fresh copy holds the index 2"},
          {kMan, "holds the index 2, so its first run writes the second usable line"},
          {kDos, "a fresh copy starts with the second usable line"},
          {kWin, "a fresh copy starts with the second usable line"}},
         [] {
             Scenario s;
             s.WriteList("alpha\r\nbeta\r\ngamma\r\n");
             s.WriteTarget(MakeTargetRecord());
             // No index is given, so the one stored in the program decides; an argument here would
             // hide it.
             s.Run();
             return Holds(SlotText(s.Target()) == "beta", "wrote " + SlotText(s.Target()));
         }},
        {"a $hex index, quoted for the shell",
         {{kReadme, "`rotline '$1F'` is line 31"}, {kMan, "rotline \\(aq$1F\\(aq"}},
         [] {
             std::string list;
             // Each line carries its own number, so the text written tells which index was taken:
             // $1F is 1 * 16 + 15 = 31.
             for (int line = 1; line <= 40; line++)
                 list += "L" + std::to_string(line) + "\r\n";
             Scenario s;
             s.WriteList(list);
             s.WriteTarget(MakeTargetRecord());
             s.Run({"$1F"});
             return Holds(SlotText(s.Target()) == "L31", "wrote " + SlotText(s.Target()));
         }},
        {"the licence",
         {{kReadme, "MIT licence: see [LICENSE](LICENSE)"},
          {kMan, "MIT licence"},
          {kDos, "MIT licence"},
          {kWin, "MIT licence"}},
         [] {
             std::string licence = ReadWholeFile(kSource + "/LICENSE");
             // rfind() from position 0 can match only at the start, so the title must be the first
             // line.
             return Holds(licence.rfind("MIT License\n", 0) == 0 &&
                              licence.find("Copyright (c) 2026 The rotline developers") !=
                                  std::string::npos,
                          "LICENSE is not the MIT licence of the rotline developers");
         }},
        {"the lines of --list",
         {{kReadme, "5 usable lines, stored index 2"},
          {kReadme, "`rotline --list | grep '^>'` finds the next line"},
          {kMan, "\"5 usable lines, stored index 2\""},
          {kMan, "rotline --list | cut -sf2"},
          {kReadme, "`rotline --list | cut -sf2` the texts"},
          {kDos, "\"5 usable lines, stored index 2\""},
          {kDos, "ROTLINE /L (or --list)"},
          {kWin, "\"5 usable lines, stored index 2\""},
          {kWin, "rotline.exe /L (or --list)"}},
         [] {
             Scenario s;
             // The comment line gets no number: six lines give five entries, and "b" is number 2,
             // marked with > as the stored index. The tab before each text is what `cut -sf2`
             // splits on; the last line has none, so -s drops it.
             s.WriteList("a\r\n;c\r\nb\r\nc\r\nd\r\ne\r\n");
             std::string out = s.Run({"--list"}).out;
             return Holds(
                 out == " 1\ta\n>2\tb\n 3\tc\n 4\td\n 5\te\n5 usable lines, stored index 2\n", out);
         }},
        {"--help prints a usage text; a bad argument shows the help screen",
         {{kReadme, "`--help` or `-h` prints a short usage text on standard output"},
          {kReadme, "An invalid argument still shows the help screen, with exit code 2"},
          {kMan, "Print a short usage text on standard output"},
          {kMan, "An invalid argument still shows the help screen, with exit status 2"},
          {kWin, "rotline.exe /? prints a short usage text (so do -?, /h, -h and --help)"},
          {kDos, "ROTLINE /? shows the help screen"}},
         [] {
             Scenario s;
             // No target is written: both the usage text and the help screen must come without
             // one.
             s.WriteList("alpha\r\n");
             const std::string usage = "Usage: RL=/path/to/data rotline [index]\n";
             for (const char* word : {"--help", "-h"}) {
                 RunResult r = s.Run({word});
                 if (r.exitCode != kExitDone || r.out.rfind(usage, 0) != 0)
                     return Holds(false, std::string(word) + ": " + r.out);
             }
             // The exit code alone would not tell the help screen from the usage text, so the
             // start of the output is checked as well.
             RunResult bad = s.Run({"x"});
             return Holds(bad.exitCode == kExitUsage && bad.out.rfind("Usage:", 0) != 0,
                          "x: " + bad.out);
         }},
        {"--list numbers lines that no index reaches",
         {{kReadme, "no index reaches the lines past the 32,766th"},
          {kMan, "no index reaches the lines past the 32766th"}},
         [] {
             Scenario s;
             std::string list;
             // Four lines past the highest index, 32,766: the listing must still number them,
             // while 32767 as an argument is refused.
             for (int n = 1; n <= 32770; n++)
                 list += "L" + std::to_string(n) + "\r\n";
             s.WriteList(list);
             std::string out = s.Run({"--list"}).out;
             const std::string tail = " 32770\tL32770\n32770 usable lines, stored index 2\n";
             // The sizes are compared first, because the subtraction is unsigned and would wrap
             // round for an output shorter than the tail.
             bool listed = out.size() > tail.size() &&
                           out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
             // Only the last 80 characters go into the message, not the listing of over 32,000
             // lines.
             return Holds(listed && s.Run({"32767"}).exitCode == kExitUsage,
                          out.substr(out.size() > 80 ? out.size() - 80 : 0));
         }},
#ifdef ROTLINE_EXE
        {"the DOS program's size on disk",
         {{kReadme, "at most 16 KiB on disk"},
          {kMan, "at most 16 KiB on disk"},
          {kDos, "at most 16 KB on the disk"}},
         [] {
             size_t size = ReadWholeFile(ROTLINE_EXE).size();
             return Holds(size <= 16384, std::to_string(size) + " bytes");
         }},
        {"the DOS program's memory",
         {{kReadme, "at most 32 KiB of memory when loaded"},
          {kMan, "at most 32 KiB of memory when loaded"},
          {kDos, "at most 32 KB of memory when it runs"}},
         [] {
             // Counts the least extra memory the header asks for, not the most it would take.
             size_t size = LoadedSize(ReadWholeFile(ROTLINE_EXE));
             return Holds(size <= 32768, std::to_string(size) + " bytes");
         }},
#endif
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.what);
        // Phrases are checked with EXPECT, so one missing phrase hides neither the others nor the
        // result of the check below.
        for (const auto& [document, phrase] : claim.phrases)
            EXPECT_NE(Words(document).find(phrase), std::string::npos)
                << document << " no longer says \"" << phrase << "\"";
        EXPECT_TRUE(claim.holds());
    }
}

// What mandoc, the man page viewer of many systems, would drop or cannot read.
TEST(DocumentedFigures, TheManPagePassesMandocsLintAndNamesWhatToSeeAlso) {
    // Messages and exit status share one output, so "0\n" means that mandoc both said nothing and
    // succeeded.
    EXPECT_EQ(ShellOutput("mandoc -Tlint -Wwarning " + ShellQuoted(kSource + "/" + kMan) +
                          " 2>&1; echo $?"),
              "0\n");
    // Searched in the raw text, since Words() would turn the line ends that make this a heading of
    // its own into blanks.
    EXPECT_NE(ReadWholeFile(kSource + "/" + kMan).find("\n.SH SEE ALSO\n"), std::string::npos);
}
