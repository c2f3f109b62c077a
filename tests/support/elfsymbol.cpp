/*
 * Looks a symbol up in an ELF file held whole in memory. FindElfSymbol checks the magic and picks
 * the 32- or 64-bit structures; FindOffset then walks section headers, symbol table and names in
 * the same way for either. A short file or an absent symbol ends in a std::runtime_error.
 */
#include "elfsymbol.h"

#include <elf.h>

#include <cstring>
#include <stdexcept>

#include "scratch.h"

namespace {

template <typename Ehdr, typename Shdr, typename Sym>
ElfSymbol FindOffset(const std::string& bytes, const std::string& symbol) {
    auto at = [&](uint64_t offset, uint64_t size) {
        if (offset + size > bytes.size())
            throw std::runtime_error("ELF file cut short");
        return bytes.data() + offset;
    };
    Ehdr header;
    // Copied out, since a structure at an arbitrary offset of the string need not be aligned.
    std::memcpy(&header, at(0, sizeof header), sizeof header);
    auto section = [&](uint64_t index) {
        Shdr s;
        std::memcpy(&s, at(header.e_shoff + index * header.e_shentsize, sizeof s), sizeof s);
        return s;
    };
    for (uint64_t i = 0; i < header.e_shnum; i++) {
        Shdr table = section(i);
        if (table.sh_type != SHT_SYMTAB)
            continue;
        Shdr strings = section(table.sh_link);
        for (uint64_t j = 0; j < table.sh_size / sizeof(Sym); j++) {
            Sym sym;
            std::memcpy(&sym, at(table.sh_offset + j * sizeof(Sym), sizeof sym), sizeof sym);
            const char* name = at(strings.sh_offset + sym.st_name, 1);
            // Reserved indexes such as SHN_ABS lie above e_shnum and name no section.
            if (symbol != name || sym.st_shndx == SHN_UNDEF || sym.st_shndx >= header.e_shnum)
                continue;
            Shdr home = section(sym.st_shndx);
            if (home.sh_type != SHT_PROGBITS)
                throw std::runtime_error(symbol + " has no stored bytes");
            // A value of 4010h in a section at address 4000h and file offset 3000h gives file
            // offset 3010h.
            return {sym.st_value, home.sh_offset + (sym.st_value - home.sh_addr)};
        }
    }
    throw std::runtime_error("no symbol " + symbol);
}

} // namespace

ElfSymbol FindElfSymbol(const std::string& elfPath, const std::string& symbol) {
    std::string bytes = ReadWholeFile(elfPath);
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        throw std::runtime_error(elfPath + " is not an ELF file");
    if (bytes[EI_CLASS] == ELFCLASS32)
        return FindOffset<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(bytes, symbol);
    return FindOffset<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(bytes, symbol);
}
