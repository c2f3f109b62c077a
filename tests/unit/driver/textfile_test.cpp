#include "driver/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ioresult.h"
#include "driver/rotate.h"
#include "support/scratch.h"
#include "support/shortstr_text.h"

namespace {

// The list written into a scratch file and opened.
void OpenList(const ScratchDir& dir, const std::string& bytes, TextFile* file) {
    std::string path = dir.file("list.txt");
    WriteWholeFile(path, bytes);
    ShortStr name = Str(path);
    *file = TextFile{};
    OpenTextFile(file, &name);
    EXPECT_TRUE(IoOk());
}

// Every line the reader yields until the end of the data, each cut to max.
std::vector<std::string> ReadAllLines(const std::string& bytes, uint8_t max = 60) {
    ScratchDir dir;
    TextFile file;
    OpenList(dir, bytes, &file);
    std::vector<std::string> lines;
    while (!TextAtEnd(&file) && lines.size() < 5000) {
        ShortStr line;
        ReadTextLine(&file, &line, max);
        EXPECT_TRUE(IoOk());
        lines.push_back(Text(line));
    }
    CloseTextFile(&file);
    EXPECT_TRUE(IoOk());
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, LineEndsAndTheEndOfData) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // The build's block: 128 bytes on DOS, larger hosted (platform/config.h).
    const std::string x127(kTextBlockSize - 1, 'x'), x128(kTextBlockSize, 'x'), x60(60, 'x');
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"CR", "alpha\rbeta\r", {"alpha", "beta"}},
        {"CR LF", "alpha\r\nbeta\r\n", {"alpha", "beta"}},
        {"LF", "alpha\nbeta\n", {"alpha", "beta"}},
        {"LF, no final line end", "a\nb\nc", {"a", "b", "c"}},
        {"LF CR LF: LF, then CR LF", "a\n\r\nb", {"a", "", "b"}},
        {"LF CR: two ends", "a\n\rb", {"a", "", "b"}},
        {"LF LF", "a\n\nb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        {"mixed ends", "a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}},
        {"LF alone", "\n", {""}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"no final line end", "first\r\nlast", {"first", "last"}},
        {"empty file", "", {}},
        {"Ctrl-Z alone", "\x1a", {}},
        {"Ctrl-Z mid-line",
         "one\r\nab\x1a"
         "cd\r\nthree\r\n",
         {"one", "ab"}},
        {"Ctrl-Z after a line end",
         "a\r\x1a"
         "b",
         {"a"}},
        {"Ctrl-Z after an LF",
         "a\n\x1a"
         "b\n",
         {"a"}},
        {"LF in the passed-over rest ends the line",
         std::string(70, 'x') + "\nnext",
         {x60, "next"}},
        {"Ctrl-Z in the passed-over rest", std::string(70, 'x') + "\x1amore\r\n", {x60}},
        {"75 characters", std::string(60, 'x') + std::string(15, 'y') + "\r\nnext", {x60, "next"}},
        {"60 characters and LF", x60 + "\nnext", {x60, "next"}},
        {"NUL and FF are characters", std::string("a\0b\xff\r\n", 6), {std::string("a\0b\xff", 4)}},
        {"CR LF split across the block boundary", x127 + "\r\n" + "y", {x60, "y"}},
        {"CR ends the block, no LF", x127 + "\r" + "z", {x60, "z"}},
        {"CR LF just after the block boundary", x128 + "\r\n" + "y", {x60, "y"}},
        {"Ctrl-Z first in the second block", x128 + "\x1a" + "y", {x60}},
        {"LF ends the block", x127 + "\n" + "y", {x60, "y"}},
        {"LF first in the second block", x128 + "\n" + "y", {x60, "y"}},
        {"CR LF LF across the block boundary", x127 + "\r\n\ny", {x60, "", "y"}},
        {"LF CR across the block boundary", x127 + "\n\ry", {x60, "", "y"}},
        {"LF, then Ctrl-Z first in the second block", x127 + "\n\x1ay", {x60}},
        // A UTF-8 byte-order mark is passed over at the very start only.
        {"mark, comment", bom + ";c\r\nalpha", {";c", "alpha"}},
        {"mark, empty line", bom + "\r\nb", {"", "b"}},
        {"mark, 62 characters", bom + x60 + "yy\r\nb", {x60, "b"}},
        {"mark alone", bom, {}},
        {"mark, Ctrl-Z", bom + "\x1a" + "a", {}},
        {"mark on a later line", "a\r\n" + bom + "b", {"a", bom + "b"}},
        {"two marks", bom + bom + "b", {bom + "b"}},
        {"a mark's first two bytes", "\xEF\xBB" + x60, {"\xEF\xBB" + x60.substr(2)}},
        {"mark, then the block filled", bom + x128 + "\r\ny", {x60, "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.what;
}

// A list of usable lines, each ended by `end`, up to one whose end begins at
// byte `at` (the line before it filled up to there), then two more. `emptyAfter`
// is true where `end` makes an empty line after each (LF CR).
struct BuiltList {
    std::string bytes;
    Lines lines;
};
BuiltList ListWithEndAt(size_t at, const std::string& end, bool emptyAfter) {
    BuiltList list;
    auto add = [&](const std::string& line) {
        list.bytes += line + end;
        list.lines.push_back(line.substr(0, 60));
        if (emptyAfter)
            list.lines.push_back("");
    };
    for (;;) {
        std::string filler = "line " + std::to_string(list.lines.size()) + std::string(34, '.');
        if (list.bytes.size() + filler.size() + end.size() >= at)
            break;
        add(filler);
    }
    add(std::string(at - list.bytes.size(), 'x'));
    add("after");
    add("last");
    return list;
}

// The usable line a rotation of index n writes, found as a run finds it: the
// lines before it passed over, the first usable one and it read. Also the
// usable lines there are, where n is beyond them.
std::string PickedLine(const std::string& bytes, int16_t n, int16_t* usable) {
    ScratchDir dir;
    TextFile file;
    OpenList(dir, bytes, &file);
    std::string first, picked;
    *usable = 0;
    while (!TextAtEnd(&file) && *usable < n) {
        int16_t between = *usable == 0 ? 0 : static_cast<int16_t>(n - *usable - 1);
        bool moved = PassOverTextLines(&file, static_cast<uint16_t>(between), usable);
        EXPECT_TRUE(IoOk());
        if (moved)
            continue;
        ShortStr line;
        ReadTextLine(&file, &line, 60);
        EXPECT_TRUE(IoOk());
        if (IsSkippedLine(&line))
            continue;
        ++*usable;
        if (*usable == 1)
            first = Text(line);
        if (*usable == n)
            picked = Text(line);
    }
    CloseTextFile(&file);
    return *usable < n ? first : picked;
}

TEST(TextFile, LineEndsAtTheBlockBoundaries) {
    // Each kind of line end, beginning just before, at and just after the end
    // of one of the build's blocks: read line by line, and each usable line
    // taken by a rotation, exactly as the rules number them.
    struct End {
        const char* what;
        std::string bytes;
        bool emptyAfter;
    };
    const End ends[] = {{"CR LF", "\r\n", false},
                        {"LF", "\n", false},
                        {"CR", "\r", false},
                        {"LF CR", "\n\r", true}};
    const size_t boundaries[] = {kTextBlockSize, 2 * kTextBlockSize, 3 * kTextBlockSize};
    for (const End& end : ends)
        for (size_t boundary : boundaries)
            for (int offset = -2; offset <= 1; offset++) {
                size_t at = boundary + offset;
                SCOPED_TRACE(std::string(end.what) + " at byte " + std::to_string(at));
                BuiltList list = ListWithEndAt(at, end.bytes, end.emptyAfter);
                ASSERT_EQ(list.bytes.substr(at, end.bytes.size()), end.bytes);
                ASSERT_EQ(ReadAllLines(list.bytes), list.lines);
                Lines usable;
                for (const std::string& line : list.lines)
                    if (!line.empty())
                        usable.push_back(line);
                // The line whose end is at the boundary, those around it, the
                // last, and past the end, which wraps to the first.
                const int16_t last = static_cast<int16_t>(usable.size());
                for (int16_t n : {int16_t(1), int16_t(last - 2), int16_t(last - 1), last}) {
                    int16_t counted = 0;
                    EXPECT_EQ(PickedLine(list.bytes, n, &counted), usable[n - 1]) << "index " << n;
                    EXPECT_EQ(counted, n);
                }
                int16_t counted = 0;
                EXPECT_EQ(PickedLine(list.bytes, 30000, &counted), usable[0]);
                EXPECT_EQ(counted, last);
            }
}

TEST(TextFile, ManyBlocksOfShortLines) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 500; i++) {
        std::string line = "line " + std::to_string(i);
        static const char* const kEnds[] = {"\r", "\r\n", "\n"};
        bytes += line + kEnds[i % 3];
        expected.push_back(line);
    }
    EXPECT_EQ(ReadAllLines(bytes), expected);
}

TEST(TextFile, PassesOverABlockInOneGoAndStopsAtItsEnd) {
    // Usable lines of 64 bytes: each block boundary is a line start. A pass
    // goes over a whole block at once and stops at its end, where the next read
    // is left to the end-of-data test, which may fail there.
    const int perBlock = kTextBlockSize / 64;
    ASSERT_EQ(kTextBlockSize % 64, 0);
    for (std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        std::string bytes;
        for (int i = 0; i < 3 * perBlock; i++)
            bytes += "u" + std::string(63 - end.size(), '.') + end;
        bytes += "last" + end;
        ScratchDir dir;
        TextFile file;
        OpenList(dir, bytes, &file);

        std::vector<int> counts;
        while (!TextAtEnd(&file)) {
            int16_t counted = 0;
            ASSERT_TRUE(PassOverTextLines(&file, 30000, &counted));
            ASSERT_TRUE(IoOk());
            counts.push_back(counted);
        }
        EXPECT_EQ(counts, (std::vector<int>{perBlock, perBlock, perBlock, 1}));
        CloseTextFile(&file);
    }
}

TEST(TextFile, APassFromALineStart) {
    // Where a pass allowed `usable` lines stops in one block: the bytes passed,
    // the usable lines counted.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t usable;
        uint16_t stopsAt;
        int16_t counted;
    };
    const Case cases[] = {
        {"a usable line first and none allowed", "alpha\r\nbeta\r\n", 0, 0, 0},
        {"skipped lines up to a usable one", ";c\r\n\r\n indented\r\nalpha\r\n", 0, 17, 0},
        {"usable lines up to the limit", "a\r\nb\r\nc\r\nd\r\n", 2, 6, 2},
        {"CR alone ends a line", "a\rb\rc\rd", 2, 4, 2},
        {"LF lines up to the limit", "a\nb\nc\n", 2, 4, 2},
        {"Ctrl-Z inside a line ends the data", "a\r\nb\x1a\r\nc\r\n", 9, 4, 2},
        {"Ctrl-Z right after a line end", "a\r\n\x1a\r\nb", 9, 3, 1},
        {"an LF after CR LF is an empty line", "\r\n\nb\r\nc\r\n", 1, 6, 1},
        {"LF CR: two line ends, an empty line between", "a\n\rb\r\n", 1, 3, 1},
        {"CR CR LF: an empty line between", "a\r\r\nb\r\n", 1, 4, 1},
        {"a tab-led line counts", "\tt\r\n;\r\n", 0, 0, 0},
        {"a NUL-led line counts", std::string("\0\r\nz", 4), 1, 3, 1},
        {"a byte-order mark, then skipped lines", "\xEF\xBB\xBF;c\r\n\r\nz", 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        TextFile file;
        OpenList(dir, c.bytes, &file);
        ASSERT_FALSE(TextAtEnd(&file));
        int16_t counted = 0;
        EXPECT_EQ(PassOverTextLines(&file, c.usable, &counted), c.stopsAt != 0);
        EXPECT_TRUE(IoOk());
        EXPECT_EQ(file.next, c.stopsAt);
        EXPECT_EQ(counted, c.counted);
        CloseTextFile(&file);
    }
}

TEST(TextFile, MissingFileFailsTheOpen) {
    ScratchDir dir;
    ShortStr name = Str(dir.file("absent.txt"));
    TextFile file{};
    OpenTextFile(&file, &name);
    EXPECT_EQ(IoResult, 2);
    EXPECT_FALSE(IoOk());
    EXPECT_TRUE(IoOk());
}

} // namespace
