#include "driver/textfile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shortstr_text.h"
#include <vector>

#include "driver/ioresult.h"
#include "platform/pc/readahead.h"
#include "support/scratch.h"

namespace {

// Every line the reader yields until the end of the data, each cut to max.
std::vector<std::string> ReadAllLines(const std::string& bytes, uint8_t max = 60) {
    ScratchDir dir;
    std::string path = dir.file("list.txt");
    WriteWholeFile(path, bytes);
    ShortStr name{};
    name.len = static_cast<uint8_t>(path.size());
    for (size_t i = 0; i < path.size(); i++)
        name.ch[i] = static_cast<uint8_t>(path[i]);

    TextFile file{};
    OpenTextFile(&file, &name);
    EXPECT_TRUE(IoOk());
    std::vector<std::string> lines;
    while (!TextAtEnd(&file) && lines.size() < 1000) {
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
    const std::string x127(127, 'x'), x128(128, 'x'), x60(60, 'x');
    const Case cases[] = {
        {"CR", "alpha\rbeta\r", {"alpha", "beta"}},
        {"CR LF", "alpha\r\nbeta\r\n", {"alpha", "beta"}},
        {"LF alone is a character", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LF before CR LF", "a\n\r\nb", {"a\n", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF LF after CR", "a\r\n\nb", {"a", "\nb"}},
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
        {"Ctrl-Z in the passed-over rest", std::string(70, 'x') + "\x1amore\r\n", {x60}},
        {"75 characters", std::string(60, 'x') + std::string(15, 'y') + "\r\nnext", {x60, "next"}},
        {"NUL and FF are characters", std::string("a\0b\xff\r\n", 6), {std::string("a\0b\xff", 4)}},
        {"CR LF split across the block boundary", x127 + "\r\n" + "y", {x60, "y"}},
        {"CR ends the block, no LF", x127 + "\r" + "z", {x60, "z"}},
        {"CR LF just after the block boundary", x128 + "\r\n" + "y", {x60, "y"}},
        {"Ctrl-Z first in the second block", x128 + "\x1a" + "y", {x60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.what;
}

TEST(TextFile, ManyBlocksOfShortLines) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 500; i++) {
        std::string line = "line " + std::to_string(i);
        bytes += line + (i % 3 == 0 ? "\r" : "\r\n");
        expected.push_back(line);
    }
    EXPECT_EQ(ReadAllLines(bytes), expected);
}

TEST(TextFile, PassesOverTheBlocksTheMachineHoldsInOneGo) {
    // Usable lines of 64 bytes: each block boundary is a line start. A pass
    // stops at one only where the next read could fail: where the read-ahead
    // has to be filled again, and before the short last block.
    const int held = kReadAheadSize / 64, rest = 144;
    std::string bytes;
    for (int i = 0; i < held + rest; i++)
        bytes += "u" + std::string(61, '.') + "\r\n";
    bytes += "last\r\n";
    ASSERT_EQ(kReadAheadSize % 64, 0);
    ScratchDir dir;
    std::string path = dir.file("list.txt");
    WriteWholeFile(path, bytes);
    ShortStr name = Str(path);
    TextFile file{};
    OpenTextFile(&file, &name);
    ASSERT_TRUE(IoOk());

    std::vector<int> counts;
    while (!TextAtEnd(&file)) {
        int16_t counted = 0;
        ASSERT_TRUE(PassOverTextLines(&file, 30000, &counted));
        ASSERT_TRUE(IoOk());
        counts.push_back(counted);
    }
    EXPECT_EQ(counts, (std::vector<int>{held, rest, 1}));
    CloseTextFile(&file);
}

TEST(TextFile, MissingFileFailsTheOpen) {
    ScratchDir dir;
    std::string path = dir.file("absent.txt");
    ShortStr name{};
    name.len = static_cast<uint8_t>(path.size());
    for (size_t i = 0; i < path.size(); i++)
        name.ch[i] = static_cast<uint8_t>(path[i]);
    TextFile file{};
    OpenTextFile(&file, &name);
    EXPECT_EQ(IoResult, 2);
    EXPECT_FALSE(IoOk());
    EXPECT_TRUE(IoOk());
}

} // namespace
