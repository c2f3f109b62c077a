// The command an exit-3 line advises, as a user would copy it out of the line.
#pragma once

#include <string>

// From the line's last ": " to its closing parenthesis; "" where it advises none.
inline std::string AdvisedCommand(const std::string& line) {
    size_t end = line.rfind(')');
    size_t start = end == std::string::npos ? end : line.rfind(": ", end);
    if (start == std::string::npos)
        return "";
    return line.substr(start + 2, end - start - 2);
}
