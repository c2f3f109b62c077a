/*
 * Turns a symbol name into a place in a PE file in two steps that callers chain. SymbolRva
 * subtracts the image base from the address nm prints, and FileOffsetOfRva walks the section table
 * in the file's own bytes to turn that result into a file offset. Both report a problem as a
 * non-fatal test failure and return 0.
 */
#include "peimage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/bytes.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

// The first field behind `key` on a line of objdump -p that begins with it.
std::vector<std::string> HeaderValues(const std::string& exe, const std::string& key) {
    std::istringstream lines(ShellOutput(MINGW_OBJDUMP " -p " + ShellQuoted(exe)));
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(key);
        // The key has to be the first thing on the line after blanks; a mention further along is
        // skipped.
        if (at == std::string::npos || line.find_first_not_of(" \t") != at)
            continue;
        std::istringstream rest(line.substr(at + key.size()));
        std::string value;
        if (rest >> value)
            values.push_back(value);
    }
    return values;
}

} // namespace

uint32_t SymbolRva(const std::string& exe, const std::string& symbol) {
    std::istringstream symbols(ShellOutput(MINGW_NM " " + ShellQuoted(exe)));
    uint64_t address = 0;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string value, type, name;
        // Undefined symbols have no address column, so the third read fails and they are passed
        // over.
        if (fields >> value >> type >> name && name == symbol)
            address = std::stoull(value, nullptr, 16);
    }
    std::vector<std::string> base = HeaderValues(exe, "ImageBase");
    EXPECT_NE(address, 0u) << symbol << " in " << exe;
    EXPECT_EQ(base.size(), 1u) << exe;
    // The expectations above don't stop the function, and base[0] needs an element.
    if (address == 0 || base.size() != 1)
        return 0;
    return static_cast<uint32_t>(address - std::stoull(base[0], nullptr, 16));
}

uint64_t FileOffsetOfRva(const std::string& exe, uint32_t rva) {
    std::string bytes = ReadWholeFile(exe);
    size_t pe = LittleEndianAt(bytes, 0x3C, 4);
    auto sections = static_cast<uint32_t>(LittleEndianAt(bytes, pe + 6, 2));
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header, whose size is read here.
    size_t table = pe + 24 + LittleEndianAt(bytes, pe + 20, 2);
    for (uint32_t i = 0; i < sections; i++) {
        size_t at = table + i * 40;
        auto address = static_cast<uint32_t>(LittleEndianAt(bytes, at + 12, 4));
        auto rawSize = static_cast<uint32_t>(LittleEndianAt(bytes, at + 16, 4));
        auto rawAt = static_cast<uint32_t>(LittleEndianAt(bytes, at + 20, 4));
        // With address 0x3000 and rawAt 0x1800, rva 0x3010 gives 0x1810. Testing rva >= address
        // first keeps the unsigned difference from wrapping.
        if (rawAt != 0 && rva >= address && rva - address < rawSize)
            return rawAt + (rva - address);
    }
    ADD_FAILURE() << "no section of " << exe << " holds the file data of " << rva;
    return 0;
}
