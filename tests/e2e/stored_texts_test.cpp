// No text the program shows can be read out of a built program: not whole,
// and not in any run of six or more of its characters. Texts shorter than six
// (the variable's name, the error lead alone) have no such run; runs that
// short occur by chance in any machine code.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue_texts.h"
#include "support/scratch.h"

namespace {

constexpr size_t kShortestRun = 6;

struct BuiltProgram {
    std::string path;
    bool elf;
};

std::vector<BuiltProgram> BuiltPrograms() {
    // The program as it ships: the test build also holds the names of its hooks.
    std::vector<BuiltProgram> programs{{ROTLINE_SHIPPED_BIN, true}};
#ifdef ROTLINE_EXE
    if (FileExists(ROTLINE_EXE))
        programs.push_back({ROTLINE_EXE, false});
#endif
    return programs;
}

// An ELF file's tables of names (section, symbol, source and tool names) hold
// identifiers and words such as ".gnu.version" or ".comment", never the
// program's data; they are blanked so that only code and data are searched.
void BlankNameTables(std::string* image) {
    Elf64_Ehdr header;
    ASSERT_GE(image->size(), sizeof header);
    std::memcpy(&header, image->data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    for (size_t i = 0; i < header.e_shnum; i++) {
        Elf64_Shdr section;
        size_t at = header.e_shoff + i * header.e_shentsize;
        ASSERT_LE(at + sizeof section, image->size());
        std::memcpy(&section, image->data() + at, sizeof section);
        bool nameTable = section.sh_type == SHT_STRTAB ||
                         ((section.sh_flags & SHF_STRINGS) && !(section.sh_flags & SHF_ALLOC));
        if (!nameTable || section.sh_type == SHT_NOBITS)
            continue;
        ASSERT_LE(section.sh_offset + section.sh_size, image->size());
        image->replace(section.sh_offset, section.sh_size, section.sh_size, '\0');
    }
}

// Every text the program shows: the rows of the golden screens and each
// failure's message, the first-open message on either side of its path.
std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const char* name : {"completion", "usage", "error"}) {
        const ScreenDump& screen = GoldenScreen(name);
        for (int row = 0; row < screen.rows; row++)
            texts.push_back(ShownRow(screen, row));
    }
    for (const char* operation : {"MsgOpenFail", "MsgReadFail", "MsgCloseFail"})
        texts.push_back(ListFailure(operation));
    for (const char* operation : {"MsgOpenFail", "MsgReadFail", "MsgWriteFail", "MsgCloseFail"})
        texts.push_back(TargetFailure(operation));
    texts.push_back(MissingVariableMessage());
    texts.push_back(OldFormatMessage());
    std::string open = FirstOpenMessage("\n");
    texts.push_back(open.substr(0, open.find('\n')));
    texts.push_back(open.substr(open.find('\n') + 1));
    return texts;
}

TEST(StoredTexts, NoPlainTextInAnyBuiltProgram) {
#ifdef ROTLINE_SANITIZED
    // The sanitizers add their own tables of source and variable names; the
    // program never ships so, and the plain test tree checks it as it ships.
    GTEST_SKIP() << "built with sanitizers";
#endif
    std::vector<std::string> texts = ShownTexts();
    for (const BuiltProgram& program : BuiltPrograms()) {
        SCOPED_TRACE(program.path);
        ASSERT_TRUE(FileExists(program.path));
        std::string image = ReadWholeFile(program.path);
        if (program.elf)
            BlankNameTables(&image);
        for (const std::string& text : texts)
            for (size_t at = 0; at + kShortestRun <= text.size(); at++) {
                std::string run = text.substr(at, kShortestRun);
                size_t found = image.find(run);
                EXPECT_EQ(found, std::string::npos)
                    << "\"" << text << "\": \"" << run << "\" at file offset " << found;
            }
    }
}

} // namespace
