// The program as it ships is linked statically: every run starts a process,
// and a dynamic loader that maps and relocates libraries would be most of it.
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
    // Not a position-independent executable either: a static one would relocate itself.
    EXPECT_EQ(header.e_type, ET_EXEC);
    bool loads = false;
    for (const Elf64_Phdr& p : segments) {
        EXPECT_NE(p.p_type, static_cast<uint32_t>(PT_INTERP)) << "a program interpreter is named";
        EXPECT_NE(p.p_type, static_cast<uint32_t>(PT_DYNAMIC)) << "a dynamic section is there";
        loads = loads || p.p_type == PT_LOAD;
    }
    EXPECT_TRUE(loads);
}
