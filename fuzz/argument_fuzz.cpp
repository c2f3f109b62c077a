// The command line: the first argument taken from any command tail, and any
// bytes parsed as the index argument, against the rules.
#include <stdint.h>
#include <stdio.h>

#include <optional>
#include <string>

#include "driver/commandline.h"
#include "support/program_run.h"
#include "support/rules.h"

namespace {

// Takes at most 255 bytes, because the length goes into a single byte. The entry point below cuts
// its input to that size first.
ShortStr Short(const std::string& s) {
    ShortStr r{};
    r.len = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); i++)
        r.ch[i] = static_cast<uint8_t>(s[i]);
    return r;
}

// The value is compared only on acceptance. Expect does not return when the two sides disagree, so
// by then the optional is known to hold a number.
void CheckParse(const std::string& argument) {
    ShortStr arg = Short(argument);
    int16_t value = -1;
    bool accepted = ParseIndexArgument(&arg, &value);
    std::optional<int> expected = rules::ParseIndex(argument);
    Expect(accepted == expected.has_value(),
           std::string(accepted ? "accepted" : "refused") + " \"" + argument + "\"");
    if (accepted)
        Expect(value == *expected, "\"" + argument + "\" read as " + std::to_string(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    ShortStr tail = Short(bytes);
    ShortStr first = FirstArgument(&tail);
    std::string expected = rules::FirstArgument(bytes);
    Expect(std::string(reinterpret_cast<const char*>(first.ch), first.len) == expected,
           "first argument of \"" + bytes + "\"");
    // The raw bytes are parsed as well, so the parser also meets strings that no argument
    // splitting has gone over.
    CheckParse(expected);
    CheckParse(bytes);
    return 0;
}
