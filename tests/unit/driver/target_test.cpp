#include "driver/target.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shortstr_text.h"

namespace {

TEST(CleanLine, StripsBlanksThenMarksControlCharacters) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"alpha", "alpha"},
        {"alpha   ", "alpha"},
        {"alpha \t", "alpha *"},
        {"alpha\t ", "alpha*"},
        {"\tindented", "*indented"},
        {"a\x01\x1f\x20\x7f", "a**\x20\x7f"},
        {std::string("nul\0x", 5), "nul*x"},
        {"\x80\xa0\xfe\xff", "\x80\xa0\xfe\xff"},
        {"in side", "in side"},
        {"", ""},
        {"   ", ""},
        // Only the first 60 count: the blanks behind them go, the ones inside stay.
        {std::string(58, 'x') + "  tail", std::string(58, 'x')},
        {std::string(60, 'y') + "zzzzz", std::string(60, 'y')},
        {std::string(59, 'w') + "\r" + "more", std::string(59, 'w') + "*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CleanLine(Str(c.in))), c.out) << c.in;
}

TEST(TargetRecord, FieldsLieWhereTheOtherApplicationHasThem) {
    EXPECT_EQ(offsetof(TargetRecordRec, version), 0u);
    EXPECT_EQ(offsetof(TargetRecordRec, textLength), 1297u);
    EXPECT_EQ(offsetof(TargetRecordRec, text), 1298u);
    EXPECT_EQ(offsetof(TargetRecordRec, after), 1358u);
    EXPECT_EQ(sizeof(TargetRecordRec), 6331u);
}

} // namespace
