// The text scanning of the seam: the hosted backend's vector forms and the
// portable ones, against the list's rules written out line by line.
#include "platform/textscan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace {

// The outcome of one scan: how many bytes of whole lines were passed over, and how many of those
// lines were usable.
struct Pass {
    uint16_t bytes;
    uint16_t usable;
    bool operator==(const Pass& o) const {
        return bytes == o.bytes && usable == o.usable;
    }
};

// Lets a failed comparison print both numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pass& p) {
    return out << p.bytes << " bytes, " << p.usable << " usable";
}

// The pointer borrows the string's buffer and is good only while the string lives unchanged.
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The lines of text one after another: each one's end (CR or Ctrl-Z, or the
// end of the text), and the start of the next.
Pass ExpectedPass(const std::string& text, uint16_t usable) {
    Pass p = {0, 0};
    size_t at = 0;
    while (at < text.size()) {
        // The first character alone decides: an empty line, one led by ";" and one led by a space
        // are passed over without being counted.
        bool counts = text[at] != '\r' && text[at] != ';' && text[at] != ' ';
        // The limit stops the scan only in front of a further usable line. Skipped lines after the
        // last allowed one are still passed over, so ";c", an empty line and " indented" give 4 +
        // 2 + 11 = 17 bytes at limit 0.
        if (counts && p.usable == usable)
            break;
        size_t end = text.find_first_of(std::string("\r\x1a"), at);
        // A CR in the last byte does not complete the line, since its LF may come with the next
        // data. This check also makes text[at] below a valid read.
        if (end == std::string::npos || text[end] == '\x1a' || end + 1 == text.size())
            break;
        at = end + 1;
        if (text[at] == '\n')
            at++;
        // Only moved after a whole line, so an unfinished line or one cut by Ctrl-Z stays outside
        // the count.
        p.bytes = static_cast<uint16_t>(at);
        if (counts)
            p.usable++;
    }
    return p;
}

Pass BackendPass(const std::string& text, uint16_t usable) {
    Pass p = {0, 0};
    p.bytes = PassOverLines(Bytes(text), static_cast<uint16_t>(text.size()), usable, &p.usable);
    return p;
}

Pass PortablePass(const std::string& text, uint16_t usable) {
    Pass p = {0, 0};
    p.bytes =
        PortablePassOverLines(Bytes(text), static_cast<uint16_t>(text.size()), usable, &p.usable);
    return p;
}

// Without a CR or Ctrl-Z the answer is the length of the text, not an error value.
uint16_t ExpectedLineEnd(const std::string& text) {
    size_t end = text.find_first_of(std::string("\r\x1a"));
    return static_cast<uint16_t>(end == std::string::npos ? text.size() : end);
}

TEST(TextScan, PassOverLinesEdgeCases) {
    struct Case {
        const char* what;
        std::string text;
        uint16_t usable;
        Pass expected;
    };
    // Longer than 64 bytes, so the line end lies beyond the first wide step of the vector forms.
    const std::string x70(70, 'x');
    // In the CR CR LF case "a" and its CR take 2 bytes, the empty line CR LF takes 2 more, and "b"
    // is then over the limit of 1: {4, 1}.
    const Case cases[] = {
        {"nothing", "", 5, {0, 0}},
        {"a usable line first and none allowed", "alpha\r\nbeta\r\n", 0, {0, 0}},
        {"skipped lines before a usable one", ";c\r\n\r\n indented\r\nalpha\r\n", 0, {17, 0}},
        {"usable lines up to the limit", "a\r\nb\r\nc\r\nd\r\n", 2, {6, 2}},
        {"every whole line", "a\r\n;b\r\nc\r\n", 9, {10, 2}},
        {"CR in the last byte: its LF may follow", "a\r\nb\r", 9, {3, 1}},
        {"CR alone ends a line", "a\rb\rc", 9, {4, 2}},
        {"a line without an end", "a\r\nbbbb", 9, {3, 1}},
        {"Ctrl-Z ends the data", "a\r\nb\x1a\r\nc\r\n", 9, {3, 1}},
        {"Ctrl-Z right after a line end", "a\r\n\x1a\r\n", 9, {3, 1}},
        {"Ctrl-Z first", "\x1a\r\n", 9, {0, 0}},
        {"LF alone is a character", "a\nb\r\n", 9, {5, 1}},
        {"a line that starts with an LF counts", "\r\n\nb\r\nc\r\n", 1, {6, 1}},
        {"CR CR LF: an empty line between", "a\r\r\nb\r\n", 1, {4, 1}},
        {"a long line", x70 + "\r\n;\r\n", 1, {75, 1}},
        {"a tab-led line counts", "\tt\r\n;\r\n", 0, {0, 0}},
        {"a NUL-led line counts", std::string("\0\r\n", 3), 1, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The written-out rules are held to the table too, because the random test below has no
        // other measure of what is right.
        EXPECT_EQ(ExpectedPass(c.text, c.usable), c.expected);
        EXPECT_EQ(BackendPass(c.text, c.usable), c.expected);
        EXPECT_EQ(PortablePass(c.text, c.usable), c.expected);
    }
}

// Text drawn mostly from the bytes the rules care about, with runs of letters
// long enough to span the 16- and 64-byte steps of the vector forms.
std::string RandomText(std::mt19937& random, size_t size) {
    static const char kBytes[] = {'\r', '\n', '\r', '\n', ';', ' ', '\x1a', '\0', '\t', 'a'};
    std::string text;
    while (text.size() < size) {
        // Ten of the sixteen picks choose from kBytes, where CR and LF stand twice to come up more
        // often. The other six give a run of 0 to 69 of one letter from "l" to "q".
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
    // The last run may overshoot the wanted size, so the text is cut to it.
    text.resize(size);
    return text;
}

TEST(TextScan, VectorFormsAgreeWithTheRulesEverywhere) {
    // The fixed seed draws the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const uint16_t limits[] = {0, 1, 2, 3, 7, 64, 65535};
    for (int round = 0; round < 400; round++) {
        std::string text = RandomText(random, 300);
        for (int trial = 0; trial < 20; trial++) {
            size_t from = random() % text.size();
            // The + 1 lets the part reach the very end of the text, and a length of 0 tests empty
            // input.
            size_t length = random() % (text.size() - from + 1);
            std::string part = text.substr(from, length);
            SCOPED_TRACE("text of " + std::to_string(length) + " bytes");
            ASSERT_EQ(FindLineEnd(Bytes(part), static_cast<uint16_t>(length)),
                      ExpectedLineEnd(part));
            ASSERT_EQ(PortableFindLineEnd(Bytes(part), static_cast<uint16_t>(length)),
                      ExpectedLineEnd(part));
            for (uint16_t usable : limits) {
                Pass expected = ExpectedPass(part, usable);
                ASSERT_EQ(BackendPass(part, usable), expected) << "at most " << usable;
                ASSERT_EQ(PortablePass(part, usable), expected) << "at most " << usable;
            }
        }
    }
}

TEST(TextScan, ReadsNoByteBeyondTheCount) {
    // Each text alone in a buffer of its own size: under AddressSanitizer a
    // read past its end is a failure.
    std::mt19937 random(5);
    for (size_t length = 1; length <= 200; length++) {
        std::string text = RandomText(random, length);
        // A std::string keeps a NUL behind its last character, so reading one byte too far there
        // would go unnoticed. The vector's contents end with the text.
        std::vector<uint8_t> bytes(text.begin(), text.end());
        const uint8_t* p = bytes.data();
        uint16_t usable = 0;
        EXPECT_EQ(FindLineEnd(p, static_cast<uint16_t>(length)), ExpectedLineEnd(text));
        // At most 200 bytes cannot hold 65535 lines, so the limit never ends the scan early.
        EXPECT_EQ(PassOverLines(p, static_cast<uint16_t>(length), 65535, &usable),
                  ExpectedPass(text, 65535).bytes);
    }
}

} // namespace
