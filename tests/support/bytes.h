// Bytes of files as the tests read and patch them: little-endian fields, and
// where two images differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The count bytes at at, least significant first.
inline uint64_t LittleEndianAt(const std::string& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return value;
}

inline void PutLittleEndian(std::string& bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; i++)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The offsets at which a and b hold different bytes, as far as both go.
inline std::vector<size_t> Differences(const std::string& a, const std::string& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}
