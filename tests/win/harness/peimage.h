// What the toolchain's own tools say about a PE file that mingw-w64 built.
#pragma once

#include <cstdint>
#include <string>

// A symbol's address relative to the image base (objdump's ImageBase, nm's
// address); fails the test when the file has no such symbol.
uint32_t SymbolRva(const std::string& exe, const std::string& symbol);
// Where the bytes that the loader maps at rva lie in the file, through its
// section table; fails the test when no section's file data holds them.
uint64_t FileOffsetOfRva(const std::string& exe, uint32_t rva);
