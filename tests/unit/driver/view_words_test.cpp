// The words that ask for a view of the list instead of a run.
#include <gtest/gtest.h>

#include "driver/commandline.h"
#include "support/shortstr_text.h"

TEST(ViewRequested, TakesTheWholeWordsOnlyAndTheSlashFormsWhereSlashQuestionAsksForHelp) {
    struct Case {
        const char* arg;
        ListView view;
    };
    // The unit tests run on the Linux build, which takes no "/" words.
    const Case cases[] = {
        {"--next", ListView::kNext}, {"--list", ListView::kList},  {"--NEXT", ListView::kNone},
        {"--nex", ListView::kNone},  {"--lists", ListView::kNone}, {"-n", ListView::kNone},
        {"/N", ListView::kNone},     {"/l", ListView::kNone},      {"", ListView::kNone},
    };
    for (const Case& c : cases) {
        ShortStr arg = Str(c.arg);
        EXPECT_EQ(ViewRequested(&arg), c.view) << c.arg;
    }
}

TEST(TailWord, GivesTheWordsInTurnAndNothingAfterTheLast) {
    ShortStr tail = Str(" --list\t 5  x ");
    uint8_t at = 0;
    EXPECT_EQ(Text(TailWord(&tail, &at)), "--list");
    EXPECT_EQ(Text(TailWord(&tail, &at)), "5");
    EXPECT_EQ(Text(TailWord(&tail, &at)), "x");
    EXPECT_EQ(Text(TailWord(&tail, &at)), "");
    EXPECT_EQ(Text(TailWord(&tail, &at)), "");
}
