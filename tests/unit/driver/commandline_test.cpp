/*
 * Checks how an index argument is parsed and how the first argument is cut from a command tail.
 * Both take counted strings, so the inputs go through Str and may hold zero bytes. Accepted
 * indices run from 1 to 32766, in decimal or in hexadecimal after a dollar sign, with an optional
 * plus in front.
 */
#include "driver/commandline.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shortstr_text.h"

namespace {

struct Accepted {
    const char* arg;
    int16_t value;
};

TEST(ParseIndexArgument, AcceptsEveryFormInRange) {
    const Accepted cases[] = {
        {"1", 1},
        {"32766", 32766},
        {"+7", 7},
        {"0007", 7},
        {"$1F", 31},
        {"$1f", 31},
        {"+$1f", 31},
        {"$7FFE", 32766},
        {"$0001", 1},
        {"+32766", 32766},
        {"000000000000000000000000001", 1},
    };
    for (const auto& c : cases) {
        ShortStr arg = Str(c.arg);
        // Starts outside the accepted range, so a parser that returns true without storing a
        // result is noticed.
        int16_t value = -99;
        EXPECT_TRUE(ParseIndexArgument(&arg, &value)) << c.arg;
        EXPECT_EQ(value, c.value) << c.arg;
    }
}

TEST(ParseIndexArgument, RefusesEverythingElseAndLeavesTheValue) {
    // Both bounds are tried from outside, 0 and 32767, the latter also as $7FFF. In 16 bits 65538
    // would become 2, an acceptable index, so overflow has to be detected rather than masked.
    const char* cases[] = {
        "0",
        "32767",
        "-3",
        "70000",
        "$7FFF",
        "5a",
        "$",
        "/5",
        "+",
        "-",
        "",
        "-0",
        "+-1",
        "$$1",
        "1$",
        "$-1",
        "-$1",
        "0x1F",
        "1.0",
        "$G",
        "65537",
        "$10001",
        "99999999999999999999",
        // A value that wraps modulo 2^16 or 2^32 back to a small number.
        "65538",
        "4294967298",
        "$100000002",
        "18446744073709551618",
        "word",
        "\xff",
    };
    for (const char* c : cases) {
        ShortStr arg = Str(c);
        int16_t value = -99;
        EXPECT_FALSE(ParseIndexArgument(&arg, &value)) << c;
        EXPECT_EQ(value, -99) << c;
    }
}

TEST(ParseIndexArgument, RefusesEightBitAndControlBytes) {
    for (int b = 0; b < 256; b++) {
        // A digit after the 1 makes a valid number, 10 to 19, so those ten bytes are left out.
        if (b >= '0' && b <= '9')
            continue;
        std::string s = "1";
        s += static_cast<char>(b);
        ShortStr arg = Str(s);
        int16_t value = 0;
        EXPECT_FALSE(ParseIndexArgument(&arg, &value)) << b;
    }
}

TEST(FirstArgument, EveryByteUpToBlankSeparates) {
    struct Case {
        std::string tail, first;
    };
    // The separators are bytes up to 0x20, so 0x7F and 0xFF belong to the argument. The case
    // starting with a zero byte gives its length explicitly, since a plain literal would end
    // there.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" 12", "12"},
        {" 12 word", "12"},
        {" word 12", "word"},
        {"12 $$", "12"},
        {"  12  ", "12"},
        {"\t12\tword", "12"},
        {"\t \t12", "12"},
        {"3\x01word", "3"},
        {std::string("\x00\x01\x1f 7\x0d", 5), "7"},
        {" \x7f\xff", "\x7f\xff"},
        {"x", "x"},
    };
    for (const auto& c : cases) {
        ShortStr tail = Str(c.tail);
        EXPECT_EQ(Text(FirstArgument(&tail)), c.first) << c.tail;
    }
}

} // namespace
