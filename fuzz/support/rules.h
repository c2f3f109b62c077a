// The program's rules written a second time, plainly and with the standard
// library, so that each fuzz target can check what the program did against
// what it should have done.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace rules {

inline constexpr size_t kLineMax = 60;
inline constexpr int kHighestIndex = 32766;

// The first run of bytes above 20h in tail; empty when there is none.
std::string FirstArgument(const std::string& tail);
// Every such run of characters, in order.
std::vector<std::string> Arguments(const std::string& tail);
// The index the whole argument names: optional sign, decimal digits or "$" and
// hexadecimal digits, exact value in 1..32766. Nothing for anything else.
std::optional<int> ParseIndex(const std::string& argument);

// The list's lines as the program reads them: a CR or an LF ends a line, and a
// CR swallows one LF right after it; the data end at the file's end or the
// first Ctrl-Z; a UTF-8 byte-order mark at the very start is no part of the
// first line; each line keeps its first `max` bytes.
std::vector<std::string> ListLines(const std::string& bytes, size_t max = kLineMax);
// Where each of those lines begins in bytes, then where the data end.
std::vector<size_t> ListLineStarts(const std::string& bytes);
bool IsSkipped(const std::string& line);
std::vector<std::string> UsableLines(const std::string& bytes);

// Cut to 60, trailing blanks removed, bytes 00h..1Fh replaced by "*".
std::string Clean(std::string line);

} // namespace rules
