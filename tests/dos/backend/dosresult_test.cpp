// The DOS backend's result rules, on the host: its critical-error mapping and
// its refusal of paths that DOS cannot take whole.
#include "platform/dos/dosresult.h"

#include <gtest/gtest.h>

#include <string>

TEST(DosCallResult, CarryDecidesAndCriticalErrorsBecome150PlusN) {
    struct Case {
        bool carry;
        uint16_t ax, critical, result;
    } cases[] = {
        {false, 5, kNoCriticalError, 0},  // AX holds a handle or a count, not an error
        {false, 0, 2, 0},                 // a critical error that the call got over
        {true, 5, kNoCriticalError, 5},   // access denied
        {true, 33, kNoCriticalError, 33}, // lock violation
        {true, 83, 0, 150},               // write-protected disk, failed by the handler
        {true, 83, 2, 152},               // drive not ready
        {true, 83, 31, 181},
        {true, 83, 0x0C02, 152}, // only DI's low byte is the error number
    };
    for (const Case& c : cases)
        EXPECT_EQ(DosCallResult(c.carry, c.ax, c.critical), c.result)
            << "carry " << c.carry << " ax " << c.ax << " critical " << c.critical;
}

TEST(DosPathFits, TakesUpTo79CharactersAndRefusesLongerOnes) {
    for (size_t length : {0u, 1u, 78u, 79u})
        EXPECT_TRUE(DosPathFits(std::string(length, 'A').c_str())) << length;
    for (size_t length : {80u, 81u, 255u, 300u})
        EXPECT_FALSE(DosPathFits(std::string(length, 'A').c_str())) << length;
}
