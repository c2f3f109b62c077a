// The text scanning of the seam: the hosted backend's vector forms and the
// portable ones, against the services' definitions written out byte by byte.
#include "runtime/textscan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc/vectorscan.h"

namespace {

struct Count {
    bool counted;
    uint16_t starts;
    bool operator==(const Count& o) const {
        return counted == o.counted && starts == o.starts;
    }
};

std::ostream& operator<<(std::ostream& out, const Count& c) {
    return c.counted ? out << c.starts << " starts" : out << "a Ctrl-Z (" << c.starts << ")";
}

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The list's own set, and two others: one that leaves the line ends counted,
// and one of a single byte repeated.
const std::string kListSet = "\r\n; ";
const std::string kHashes = "####";
const std::string kOthers = "\r;x\t";

// Each byte after a CR or an LF, the first where atLineStart, that is none of set.
Count ExpectedCount(const std::string& text, bool atLineStart, const std::string& set) {
    if (text.find('\x1a') != std::string::npos)
        return {false, 0};
    uint16_t n = 0;
    for (size_t i = 0; i < text.size(); i++) {
        bool start = i == 0 ? atLineStart : text[i - 1] == '\r' || text[i - 1] == '\n';
        n += start && set.find(text[i]) == std::string::npos;
    }
    return {true, n};
}

Count BackendCount(const std::string& text, bool atLineStart, const std::string& set) {
    Count c = {false, 99};
    c.counted = CountLineStarts(Bytes(text), static_cast<uint16_t>(text.size()), atLineStart,
                                Bytes(set), &c.starts);
    return c;
}

Count PortableCount(const std::string& text, bool atLineStart, const std::string& set) {
    Count c = {false, 99};
    c.counted = PortableCountLineStarts(Bytes(text), static_cast<uint16_t>(text.size()),
                                        atLineStart, Bytes(set), &c.starts);
    return c;
}

// The first byte that is a Ctrl-Z or a line start ExpectedCount counts.
uint16_t ExpectedCountedStart(const std::string& text, bool atLineStart, const std::string& set) {
    for (size_t i = 0; i < text.size(); i++) {
        bool start = i == 0 ? atLineStart : text[i - 1] == '\r' || text[i - 1] == '\n';
        if (text[i] == '\x1a' || (start && set.find(text[i]) == std::string::npos))
            return static_cast<uint16_t>(i);
    }
    return static_cast<uint16_t>(text.size());
}

uint16_t ExpectedLineEnd(const std::string& text) {
    size_t end = text.find_first_of(std::string("\r\n\x1a"));
    return static_cast<uint16_t>(end == std::string::npos ? text.size() : end);
}

TEST(TextScan, CountLineStartsEdgeCases) {
    struct Case {
        const char* what;
        std::string text;
        bool atLineStart;
        const std::string& set;
        Count expected;
    };
    const std::string x70(70, 'x');
    std::string skipped = "rest of a line";
    for (int i = 0; i < 40; i++)
        skipped += "\r\n; a comment\r\n\n indented";
    skipped += "\r\n";
    const Case cases[] = {
        {"nothing", "", true, kListSet, {true, 0}},
        {"skipped lines and usable ones",
         ";c\r\n\r\n indented\r\nalpha\r\nb",
         true,
         kListSet,
         {true, 2}},
        {"the first byte only at a line start", "rest\r\nd\r\n", false, kListSet, {true, 1}},
        {"the first byte at a line start", "rest\r\nd\r\n", true, kListSet, {true, 2}},
        {"CR, LF, CR LF and LF CR", "a\rb\nc\r\nd\n\re", true, kListSet, {true, 5}},
        {"the LF of a CR LF counted where the set leaves it", "a\r\nb", true, kHashes, {true, 3}},
        {"a CR last starts nothing", "a\r", true, kListSet, {true, 1}},
        {"an LF first after a line end", "\nb", true, kListSet, {true, 1}},
        {"a tab and a NUL start lines", std::string("\tt\r\0\r\n", 6), true, kListSet, {true, 2}},
        {"a set of one byte", "#a\n#b\nc\n#", true, kHashes, {true, 1}},
        {"another set", "\tx\rx\n\ny", true, kOthers, {true, 2}},
        {"a long line", x70 + "\r\n;\r\nz", true, kListSet, {true, 2}},
        {"a usable line after many skipped ones", skipped + "z", false, kListSet, {true, 1}},
        {"only skipped lines", skipped, false, kListSet, {true, 0}},
        {"Ctrl-Z inside a line", "a\r\nb\x1a\r\nc\r\n", true, kListSet, {false, 0}},
        {"Ctrl-Z first", "\x1a", false, kListSet, {false, 0}},
        {"Ctrl-Z last", x70 + "\r\n\x1a", true, kListSet, {false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t start = ExpectedCountedStart(c.text, c.atLineStart, c.set);
        const auto size = static_cast<uint16_t>(c.text.size());
        EXPECT_EQ(FindCountedLineStart(Bytes(c.text), size, c.atLineStart, Bytes(c.set)), start);
        EXPECT_EQ(PortableFindCountedLineStart(Bytes(c.text), size, c.atLineStart, Bytes(c.set)),
                  start);
        EXPECT_EQ(ExpectedCount(c.text, c.atLineStart, c.set), c.expected);
        EXPECT_EQ(BackendCount(c.text, c.atLineStart, c.set), c.expected);
        EXPECT_EQ(PortableCount(c.text, c.atLineStart, c.set), c.expected);
    }
}

// Text drawn mostly from the bytes the sets care about, with runs of letters
// long enough to span the 16- and 32-byte steps of the vector forms.
std::string RandomText(std::mt19937& random, size_t size) {
    static const char kBytes[] = {'\r',   '\n', '\r', '\n', '\n', ';', ' ',
                                  '\x1a', '\0', '\t', 'a',  '#',  'x'};
    std::string text;
    while (text.size() < size) {
        uint32_t pick = random() % 18;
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

TEST_P(VectorScan, VectorFormsAgreeWithTheDefinitionsEverywhere) {
    std::mt19937 random(11);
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
            for (bool atLineStart : {true, false})
                for (const std::string* set : {&kListSet, &kHashes, &kOthers}) {
                    const auto size = static_cast<uint16_t>(length);
                    const uint16_t start = ExpectedCountedStart(part, atLineStart, *set);
                    ASSERT_EQ(FindCountedLineStart(Bytes(part), size, atLineStart, Bytes(*set)),
                              start);
                    ASSERT_EQ(
                        PortableFindCountedLineStart(Bytes(part), size, atLineStart, Bytes(*set)),
                        start);
                    Count expected = ExpectedCount(part, atLineStart, *set);
                    ASSERT_EQ(BackendCount(part, atLineStart, *set), expected)
                        << "at a line start: " << atLineStart;
                    ASSERT_EQ(PortableCount(part, atLineStart, *set), expected)
                        << "at a line start: " << atLineStart;
                }
        }
    }
}

TEST_P(VectorScan, CountsBeyondWhatOneLaneHolds) {
    // 30,000 lines of two bytes, and a whole block of 65,535 line ends: far
    // more line starts in each 16- or 32-byte lane than a byte counts.
    std::string text;
    for (int i = 0; i < 30000; i++)
        text += "a\r";
    EXPECT_EQ(BackendCount(text, true, kListSet), (Count{true, 30000}));
    EXPECT_EQ(BackendCount(text, false, kListSet), (Count{true, 29999}));
    std::string ends(65535, '\n');
    EXPECT_EQ(BackendCount(ends, true, kHashes), (Count{true, 65535}));
    EXPECT_EQ(PortableCount(ends, true, kHashes), (Count{true, 65535}));
}

TEST_P(VectorScan, ReadsNoByteBeyondTheCount) {
    // Each text alone in a buffer of its own size: under AddressSanitizer a
    // read past its end is a failure.
    std::mt19937 random(5);
    for (size_t length = 1; length <= 200; length++) {
        std::string text = RandomText(random, length);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        for (bool atLineStart : {true, false}) {
            Count c = {false, 0};
            c.counted = CountLineStarts(bytes.data(), static_cast<uint16_t>(length), atLineStart,
                                        Bytes(kListSet), &c.starts);
            EXPECT_EQ(c, ExpectedCount(text, atLineStart, kListSet));
            EXPECT_EQ(FindCountedLineStart(bytes.data(), static_cast<uint16_t>(length), atLineStart,
                                           Bytes(kListSet)),
                      ExpectedCountedStart(text, atLineStart, kListSet));
        }
        EXPECT_EQ(FindLineEnd(bytes.data(), static_cast<uint16_t>(length)), ExpectedLineEnd(text));
    }
}

} // namespace
