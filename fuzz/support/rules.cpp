#include "support/rules.h"

#include <algorithm>

namespace rules {

std::string FirstArgument(const std::string& tail) {
    // Without the cast, bytes 80h..FFh would be negative where char is signed and would count as
    // separators.
    auto isSeparator = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t start = 0;
    while (start < tail.size() && isSeparator(tail[start]))
        start++;
    size_t end = start;
    while (end < tail.size() && !isSeparator(tail[end]))
        end++;
    return tail.substr(start, end - start);
}

std::vector<std::string> Arguments(const std::string& tail) {
    std::vector<std::string> words;
    std::string rest = tail;
    for (std::string word = FirstArgument(rest); !word.empty(); word = FirstArgument(rest)) {
        // Only separators precede the word, so find hits this very occurrence: " 5 5" leaves " 5",
        // then nothing, and yields two words.
        rest = rest.substr(rest.find(word) + word.size());
        words.push_back(word);
    }
    return words;
}

std::optional<int> ParseIndex(const std::string& argument) {
    size_t i = 0;
    bool negative = false;
    if (i < argument.size() && (argument[i] == '+' || argument[i] == '-'))
        negative = argument[i++] == '-';
    int base = 10;
    if (i < argument.size() && argument[i] == '$') {
        base = 16;
        i++;
    }
    // The empty argument, a lone sign and "-$" all end here, with no digit to read.
    if (i == argument.size())
        return std::nullopt;
    // Exact value, however many digits: leading zeros count for nothing, and
    // more than five significant digits are out of range in either base.
    long value = 0;
    bool tooLarge = false;
    for (; i < argument.size(); i++) {
        char c = argument[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // The clamp keeps the next product and digit at 16000015 or less, which fits a 32-bit long
        // however many digits follow.
        if (value > 1000000)
            tooLarge = true, value = 1000000;
    }
    if (tooLarge)
        return std::nullopt;
    long n = negative ? -value : value;
    // "$7FFE" gives 32766 and "$7FFF" nothing; zero and negative values fall below 1.
    if (n < 1 || n > kHighestIndex)
        return std::nullopt;
    return static_cast<int>(n);
}

// Where the list's text begins: after a UTF-8 byte-order mark at the very start.
static size_t TextStart(const std::string& bytes) {
    return bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
}

std::vector<std::string> ListLines(const std::string& bytes, size_t max) {
    std::string data = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    size_t at = std::min(TextStart(bytes), data.size());
    while (at < data.size()) {
        size_t found = data.find_first_of("\r\n", at);
        size_t end = found == std::string::npos ? data.size() : found;
        std::string line = data.substr(at, end - at);
        lines.push_back(line.substr(0, max));
        at = end;
        if (found != std::string::npos) {
            at++;
            if (data[found] == '\r' && at < data.size() && data[at] == '\n')
                at++;
        }
    }
    return lines;
}

std::vector<size_t> ListLineStarts(const std::string& bytes) {
    size_t dataEnd = std::min(bytes.find('\x1a'), bytes.size());
    std::vector<size_t> starts;
    size_t at = std::min(TextStart(bytes), dataEnd);
    while (at < dataEnd) {
        starts.push_back(at);
        size_t found = bytes.find_first_of("\r\n", at);
        if (found == std::string::npos || found >= dataEnd)
            break;
        at = found + 1;
        if (bytes[found] == '\r' && at < dataEnd && bytes[at] == '\n')
            at++;
    }
    starts.push_back(dataEnd);
    return starts;
}

bool IsSkipped(const std::string& line) {
    return line.empty() || line[0] == ';' || line[0] == ' ';
}

std::vector<std::string> UsableLines(const std::string& bytes) {
    std::vector<std::string> usable;
    for (const std::string& line : ListLines(bytes))
        if (!IsSkipped(line))
            usable.push_back(line);
    return usable;
}

std::string Clean(std::string line) {
    if (line.size() > kLineMax)
        line.resize(kLineMax);
    // Blanks go before control bytes are replaced, so "ab \t" becomes "ab *" and keeps its blank.
    // Blanks that the cut has left at the end go too.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '*';
    return line;
}

} // namespace rules
