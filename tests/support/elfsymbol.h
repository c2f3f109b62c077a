// Where a symbol's stored bytes lie in an ELF file, for the tests that look
// into the built programs.
#pragma once

#include <cstdint>
#include <string>

struct ElfSymbol {
    uint64_t address;    // the symbol's value
    uint64_t fileOffset; // where its stored bytes lie in the ELF file
};
// A symbol with stored bytes in an ELF file (32- or 64-bit), through the
// section that holds it. Throws when there is no such symbol.
ElfSymbol FindElfSymbol(const std::string& elfPath, const std::string& symbol);
