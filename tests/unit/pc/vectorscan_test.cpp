// The text scanning of the seam: the hosted backend's vector forms and the
// portable ones, against the list's rules written out line by line.
#include "runtime/textscan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc/vectorscan.h"

namespace {

struct Pass {
    uint16_t bytes;
    uint16_t usable;
    uint8_t state;
    bool operator==(const Pass& o) const {
        return bytes == o.bytes && usable == o.usable && state == o.state;
    }
};

std::ostream& operator<<(std::ostream& out, const Pass& p) {
    static const char* const kStates[] = {"at a line start", "in a line", "after a CR"};
    return out << p.bytes << " bytes, " << p.usable << " usable, " << kStates[p.state];
}

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

constexpr uint8_t kStart = kPassAtLineStart;
constexpr uint8_t kIn = kPassInLine;
constexpr uint8_t kAfterCR = kPassAfterCR;

// The rules one line after another, from where the pass stands: a line ends at
// CR or LF, and an LF right after a CR belongs to that end.
Pass ExpectedPass(const std::string& text, uint8_t state, uint16_t usable) {
    const std::string ends = "\r\n\x1a";
    size_t at = 0, n = text.size();
    uint16_t passed = 0;
    auto result = [&](size_t bytes, uint8_t s) { return Pass{uint16_t(bytes), passed, s}; };
    if (state == kIn) {
        size_t end = text.find_first_of(ends);
        if (end == std::string::npos)
            return result(n, kIn);
        if (text[end] == '\x1a')
            return result(end, kStart);
        at = end + 1;
        state = text[end] == '\r' ? kAfterCR : kStart;
    }
    if (state == kAfterCR) {
        if (at == n)
            return result(n, kAfterCR);
        if (text[at] == '\n')
            at++;
    }
    for (;;) {
        if (at == n)
            return result(n, kStart);
        if (text[at] == '\x1a')
            return result(at, kStart);
        if (text[at] != '\r' && text[at] != '\n' && text[at] != ';' && text[at] != ' ') {
            if (passed == usable)
                return result(at, kStart);
            passed++;
        }
        size_t end = text.find_first_of(ends, at);
        if (end == std::string::npos)
            return result(n, kIn);
        if (text[end] == '\x1a')
            return result(end, kStart);
        at = end + 1;
        if (text[end] == '\n')
            continue;
        if (at == n)
            return result(n, kAfterCR);
        if (text[at] == '\n')
            at++;
    }
}

Pass BackendPass(const std::string& text, uint8_t state, uint16_t usable) {
    Pass p = {0, 0, state};
    p.bytes =
        PassOverLines(Bytes(text), static_cast<uint16_t>(text.size()), usable, &p.state, &p.usable);
    return p;
}

Pass PortablePass(const std::string& text, uint8_t state, uint16_t usable) {
    Pass p = {0, 0, state};
    p.bytes = PortablePassOverLines(Bytes(text), static_cast<uint16_t>(text.size()), usable,
                                    &p.state, &p.usable);
    return p;
}

uint16_t ExpectedLineEnd(const std::string& text) {
    size_t end = text.find_first_of(std::string("\r\n\x1a"));
    return static_cast<uint16_t>(end == std::string::npos ? text.size() : end);
}

TEST(TextScan, PassOverLinesEdgeCases) {
    struct Case {
        const char* what;
        std::string text;
        uint8_t state;
        uint16_t usable;
        Pass expected;
    };
    const std::string x70(70, 'x');
    const Case cases[] = {
        {"nothing", "", kStart, 5, {0, 0, kStart}},
        {"nothing, after a CR", "", kAfterCR, 5, {0, 0, kAfterCR}},
        {"a usable line first and none allowed", "alpha\r\nbeta\r\n", kStart, 0, {0, 0, kStart}},
        {"skipped lines up to a usable one",
         ";c\r\n\r\n indented\r\nalpha\r\n",
         kStart,
         0,
         {17, 0, kStart}},
        {"usable lines up to the limit", "a\r\nb\r\nc\r\nd\r\n", kStart, 2, {6, 2, kStart}},
        {"every line", "a\r\n;b\r\nc\r\n", kStart, 9, {10, 2, kStart}},
        {"a CR last: its LF may follow", "a\r\nb\r", kStart, 9, {5, 2, kAfterCR}},
        {"the LF after a CR of the last block", "\nb\r\n", kAfterCR, 9, {4, 1, kStart}},
        {"no LF after a CR of the last block", "b\r\n", kAfterCR, 9, {3, 1, kStart}},
        {"the rest of a line", "rest\r\n;c\r\nd", kIn, 9, {11, 1, kIn}},
        {"the rest of a line, then a usable one beyond", "rest\r\nd\r\n", kIn, 0, {6, 0, kStart}},
        {"a line that runs on", "a\r\nbbbb", kStart, 9, {7, 2, kIn}},
        {"a skipped line that runs on", "a\r\n;bbb", kStart, 9, {7, 1, kIn}},
        {"CR alone ends a line", "a\rb\rc", kStart, 9, {5, 3, kIn}},
        {"Ctrl-Z inside a line ends the data", "a\r\nb\x1a\r\nc\r\n", kStart, 9, {4, 2, kStart}},
        {"Ctrl-Z in the rest of a line", "re\x1ast\r\n", kIn, 9, {2, 0, kStart}},
        {"Ctrl-Z right after a line end", "a\r\n\x1a\r\n", kStart, 9, {3, 1, kStart}},
        {"Ctrl-Z first", "\x1a\r\n", kStart, 9, {0, 0, kStart}},
        {"Ctrl-Z after a CR", "\x1a", kAfterCR, 9, {0, 0, kStart}},
        {"LF alone ends a line", "a\nb\r\n", kStart, 9, {5, 2, kStart}},
        {"LF lines up to the limit", "a\nb\nc\n", kStart, 2, {4, 2, kStart}},
        {"LF last", "a\nb\n", kStart, 9, {4, 2, kStart}},
        {"an LF after CR LF is an empty line", "\r\n\nb\r\nc\r\n", kStart, 1, {6, 1, kStart}},
        {"LF CR: two line ends, an empty line between", "a\n\rb\r\n", kStart, 1, {3, 1, kStart}},
        {"LF CR LF: one empty line", "a\n\r\nb\nc", kStart, 1, {4, 1, kStart}},
        {"LF LF: an empty line", "a\n\nb\n", kStart, 9, {5, 2, kStart}},
        {"mixed ends", "a\rb\nc\r\nd", kStart, 9, {8, 4, kIn}},
        {"an LF first after a CR of the last block ends nothing more",
         "\n\nb",
         kAfterCR,
         9,
         {3, 1, kIn}},
        {"an LF first inside a line ends it", "\nb\n", kIn, 9, {3, 1, kStart}},
        {"an LF first at a line start is an empty line", "\nb", kStart, 9, {2, 1, kIn}},
        {"CR LF at a line start is an empty line", "\r\nb", kStart, 0, {2, 0, kStart}},
        {"Ctrl-Z after an LF", "a\n\x1a", kStart, 9, {2, 1, kStart}},
        {"the rest of an LF line", "rest\nd\n", kIn, 0, {5, 0, kStart}},
        {"CR CR LF: an empty line between", "a\r\r\nb\r\n", kStart, 1, {4, 1, kStart}},
        {"CR LF last", "a\r\n", kStart, 9, {3, 1, kStart}},
        {"a long line", x70 + "\r\n;\r\n", kStart, 1, {75, 1, kStart}},
        {"a tab-led line counts", "\tt\r\n;\r\n", kStart, 0, {0, 0, kStart}},
        {"a NUL-led line counts", std::string("\0\r\n", 3), kStart, 1, {3, 1, kStart}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpectedPass(c.text, c.state, c.usable), c.expected);
        EXPECT_EQ(BackendPass(c.text, c.state, c.usable), c.expected);
        EXPECT_EQ(PortablePass(c.text, c.state, c.usable), c.expected);
    }
}

// Text drawn mostly from the bytes the rules care about, with runs of letters
// long enough to span the 16- and 64-byte steps of the vector forms.
std::string RandomText(std::mt19937& random, size_t size) {
    static const char kBytes[] = {'\r', '\n', '\r', '\n', '\n', ';', ' ', '\x1a', '\0', '\t', 'a'};
    std::string text;
    while (text.size() < size) {
        uint32_t pick = random() % 16;
        if (pick < sizeof kBytes) {
            // Ctrl-Z is rare in a real list: most texts have none.
            if (kBytes[pick] == '\x1a' && random() % 8 != 0)
                continue;
            text += kBytes[pick];
        } else {
            text += std::string(random() % 70, static_cast<char>('b' + pick));
        }
    }
    text.resize(size);
    return text;
}

// The vector tests run for each width the backend counts in: 16 bytes (SSE2)
// and, where the processor has it, 32 (AVX2), with their own tails.
class VectorScan : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (!UseAvx2Scan(GetParam()))
            GTEST_SKIP() << "no AVX2 on this processor";
    }
    void TearDown() override {
        UseAvx2Scan(true);
    }
};

INSTANTIATE_TEST_SUITE_P(TextScan, VectorScan, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Avx2" : "Sse2";
                         });

TEST_P(VectorScan, VectorFormsAgreeWithTheRulesEverywhere) {
    std::mt19937 random(11);
    const uint16_t limits[] = {0, 1, 2, 3, 7, 64, 65535};
    for (int round = 0; round < 400; round++) {
        std::string text = RandomText(random, 300);
        for (int trial = 0; trial < 20; trial++) {
            size_t from = random() % text.size();
            size_t length = random() % (text.size() - from + 1);
            std::string part = text.substr(from, length);
            SCOPED_TRACE("text of " + std::to_string(length) + " bytes");
            ASSERT_EQ(FindLineEnd(Bytes(part), static_cast<uint16_t>(length)),
                      ExpectedLineEnd(part));
            ASSERT_EQ(PortableFindLineEnd(Bytes(part), static_cast<uint16_t>(length)),
                      ExpectedLineEnd(part));
            for (uint8_t state : {kStart, kIn, kAfterCR})
                for (uint16_t usable : limits) {
                    Pass expected = ExpectedPass(part, state, usable);
                    ASSERT_EQ(BackendPass(part, state, usable), expected)
                        << "at most " << usable << " from state " << int(state);
                    ASSERT_EQ(PortablePass(part, state, usable), expected)
                        << "at most " << usable << " from state " << int(state);
                }
        }
    }
}

TEST_P(VectorScan, BlockByBlockAsInOnePiece) {
    // The state carried from block to block: cut anywhere, a text is passed
    // over as it is whole.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; round++) {
        std::string text = RandomText(random, 1 + random() % 400);
        Pass whole = BackendPass(text, kStart, 65535);
        Pass pieces = {0, 0, kStart};
        while (pieces.bytes < text.size()) {
            size_t cut = std::min(text.size(), pieces.bytes + 1 + random() % 140);
            std::string block = text.substr(pieces.bytes, cut - pieces.bytes);
            Pass p = BackendPass(block, pieces.state, 65535);
            pieces = {uint16_t(pieces.bytes + p.bytes), uint16_t(pieces.usable + p.usable),
                      p.state};
            if (p.bytes < block.size())
                break; // a Ctrl-Z
        }
        ASSERT_EQ(pieces, whole) << "round " << round;
    }
}

TEST_P(VectorScan, CountsBeyondWhatOneLaneHolds) {
    // 30,000 lines of two bytes: far more line starts in each 16- or 32-byte
    // lane than a byte counts.
    std::string text;
    for (int i = 0; i < 30000; i++)
        text += "a\r";
    Pass expected = {60000, 30000, kAfterCR};
    EXPECT_EQ(ExpectedPass(text, kStart, 65535), expected);
    EXPECT_EQ(BackendPass(text, kStart, 65535), expected);
    EXPECT_EQ(BackendPass(text, kStart, 29999), (Pass{59998, 29999, kStart}));
}

TEST_P(VectorScan, ReadsNoByteBeyondTheCount) {
    // Each text alone in a buffer of its own size: under AddressSanitizer a
    // read past its end is a failure.
    std::mt19937 random(5);
    for (size_t length = 1; length <= 200; length++) {
        std::string text = RandomText(random, length);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        for (uint8_t state : {kStart, kIn, kAfterCR}) {
            Pass p = {0, 0, state};
            p.bytes = PassOverLines(bytes.data(), static_cast<uint16_t>(length), 65535, &p.state,
                                    &p.usable);
            EXPECT_EQ(p, ExpectedPass(text, state, 65535));
        }
        EXPECT_EQ(FindLineEnd(bytes.data(), static_cast<uint16_t>(length)), ExpectedLineEnd(text));
    }
}

} // namespace
