// The program as it ships is linked statically: every run starts a process,
// and a dynamic loader that maps and relocates libraries would be most of it.
// It is hardened as the distribution builds programs: position independent
// (it relocates itself), its relocated data read-only once relocated (full
// RELRO), its stack not executable.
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

std::vector<Elf64_Phdr> ProgramHeaders(const std::string& image) {
    Elf64_Ehdr header;
    EXPECT_TRUE(ReadAt(image, 0, &header));
    EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (size_t i = 0; i < segments.size(); i++)
        EXPECT_TRUE(ReadAt(image, header.e_phoff + i * header.e_phentsize, &segments[i]));
    return segments;
}

} // namespace

TEST(ShippedProgram, IsStaticWithoutLoaderOrLibraries) {
#if defined(ROTLINE_SANITIZED)
    GTEST_SKIP() << "the sanitizer runtimes need the system's C library";
#elif !defined(ROTLINE_SHIPPED_STATIC)
    GTEST_SKIP() << "configured without the static musl build";
#endif
    std::string image = ReadWholeFile(ROTLINE_SHIPPED_BIN);
    std::vector<Elf64_Phdr> segments = ProgramHeaders(image);
    Elf64_Ehdr header;
    ASSERT_TRUE(ReadAt(image, 0, &header));
    EXPECT_EQ(header.e_type, ET_DYN) << "not position independent";
    bool loads = false, relro = false, stack = false;
    const Elf64_Phdr* dynamic = nullptr;
    for (const Elf64_Phdr& p : segments) {
        EXPECT_NE(p.p_type, static_cast<uint32_t>(PT_INTERP)) << "a program interpreter is named";
        loads = loads || p.p_type == PT_LOAD;
        relro = relro || p.p_type == PT_GNU_RELRO;
        if (p.p_type == PT_GNU_STACK) {
            stack = true;
            EXPECT_EQ(p.p_flags & PF_X, 0u) << "an executable stack";
        }
        if (p.p_type == PT_DYNAMIC)
            dynamic = &p;
    }
    EXPECT_TRUE(loads);
    EXPECT_TRUE(relro) << "no RELRO";
    EXPECT_TRUE(stack) << "no stack segment: the kernel would make the stack executable";
    // Its dynamic section only tells the program how to relocate itself: no
    // library is needed, and every relocation is made at once.
    ASSERT_NE(dynamic, nullptr);
    bool bindNow = false, pie = false;
    for (uint64_t at = dynamic->p_offset;
         at + sizeof(Elf64_Dyn) <= dynamic->p_offset + dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        ASSERT_TRUE(ReadAt(image, at, &entry));
        if (entry.d_tag == DT_NULL)
            break;
        EXPECT_NE(entry.d_tag, DT_NEEDED) << "a shared library is needed";
        EXPECT_NE(entry.d_tag, DT_TEXTREL) << "relocations in the code";
        bindNow = bindNow || (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW) != 0);
        pie = pie || (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_PIE) != 0);
    }
    EXPECT_TRUE(bindNow) << "not every relocation made at once: partial RELRO";
    EXPECT_TRUE(pie);
}
