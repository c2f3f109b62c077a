#include "peimage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/run.h"

namespace {

// The first field behind `key` on a line of objdump -p that begins with it.
std::vector<std::string> HeaderValues(const std::string& exe, const std::string& key) {
    std::istringstream lines(ShellOutput(MINGW_OBJDUMP " -p " + ShellQuoted(exe)));
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(key);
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
        if (fields >> value >> type >> name && name == symbol)
            address = std::stoull(value, nullptr, 16);
    }
    std::vector<std::string> base = HeaderValues(exe, "ImageBase");
    EXPECT_NE(address, 0u) << symbol << " in " << exe;
    EXPECT_EQ(base.size(), 1u) << exe;
    if (address == 0 || base.size() != 1)
        return 0;
    return static_cast<uint32_t>(address - std::stoull(base[0], nullptr, 16));
}
