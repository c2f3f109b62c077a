// The program as it ships loads no library but the C library: every run
// starts a process, and loading and relocating the C++ runtime would be a
// third of it.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

template <typename T> bool ReadAt(const std::string& image, uint64_t offset, T* value) {
    if (offset > image.size() || image.size() - offset < sizeof *value)
        return false;
    std::memcpy(value, image.data() + offset, sizeof *value);
    return true;
}

// The file offset of a virtual address, through the loaded segments.
bool FileOffsetOf(const std::vector<Elf64_Phdr>& segments, uint64_t address, uint64_t* offset) {
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz) {
            *offset = p.p_offset + (address - p.p_vaddr);
            return true;
        }
    }
    return false;
}

// The DT_NEEDED names of an ELF64 executable's dynamic section.
std::vector<std::string> NeededLibraries(const std::string& image) {
    std::vector<std::string> needed;
    Elf64_Ehdr header;
    EXPECT_TRUE(ReadAt(image, 0, &header));
    EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (size_t i = 0; i < segments.size(); i++)
        EXPECT_TRUE(ReadAt(image, header.e_phoff + i * header.e_phentsize, &segments[i]));
    std::vector<Elf64_Dyn> dynamic;
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type != PT_DYNAMIC)
            continue;
        for (uint64_t at = p.p_offset; at + sizeof(Elf64_Dyn) <= p.p_offset + p.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            EXPECT_TRUE(ReadAt(image, at, &entry));
            if (entry.d_tag == DT_NULL)
                break;
            dynamic.push_back(entry);
        }
    }
    EXPECT_FALSE(dynamic.empty()) << "no dynamic section";
    uint64_t strtab = 0;
    for (const Elf64_Dyn& d : dynamic) {
        if (d.d_tag == DT_STRTAB) {
            EXPECT_TRUE(FileOffsetOf(segments, d.d_un.d_ptr, &strtab));
        }
    }
    EXPECT_NE(strtab, 0u);
    for (const Elf64_Dyn& d : dynamic) {
        if (d.d_tag != DT_NEEDED)
            continue;
        uint64_t at = strtab + d.d_un.d_val;
        EXPECT_LT(at, image.size());
        if (at < image.size())
            needed.push_back(image.c_str() + at);
    }
    return needed;
}

} // namespace

TEST(ShippedProgram, NeedsOnlyTheCLibrary) {
#ifdef ROTLINE_SANITIZED
    GTEST_SKIP() << "the sanitizer runtimes are loaded as libraries";
#endif
    std::vector<std::string> needed = NeededLibraries(ReadWholeFile(ROTLINE_SHIPPED_BIN));
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"});
}
