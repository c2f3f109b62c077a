// Short strings to and from std::string, for tests of the core.
#pragma once

#include <string>

#include "common/shortstr.h"

inline ShortStr Str(const std::string& text) {
    ShortStr s{};
    s.len = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); i++)
        s.ch[i] = static_cast<uint8_t>(text[i]);
    return s;
}

inline std::string Text(const ShortStr& s) {
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}
