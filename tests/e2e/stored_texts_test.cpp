// No text the program shows can be read out of a built program: not whole,
// and not in any run of six or more of its characters. Texts shorter than six
// (the variable's name, the error lead alone) have no such run; runs that
// short occur by chance in any machine code.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_texts.h"
#include "support/scratch.h"

namespace {

constexpr size_t kShortestRun = 6;

enum class Format { kElf, kMz, kPe };

struct BuiltProgram {
    std::string path;
    Format format;
};

std::vector<BuiltProgram> BuiltPrograms() {
    // The program as it ships: the test build also holds the names of its hooks.
    std::vector<BuiltProgram> programs{{ROTLINE_SHIPPED_BIN, Format::kElf}};
#ifdef ROTLINE_EXE
    if (FileExists(ROTLINE_EXE))
        programs.push_back({ROTLINE_EXE, Format::kMz});
#endif
#ifdef ROTLINE_WIN_EXE
    programs.push_back({ROTLINE_WIN_EXE, Format::kPe});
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

// The texts of a file of `Name = "text"` entries, escapes undone.
std::vector<std::string> EntriesOf(const std::string& path) {
    std::vector<std::string> texts;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);) {
        size_t quote = line.find(" = \"");
        if (line.empty() || line[0] == '#' || quote == std::string::npos)
            continue;
        std::string text;
        for (size_t at = quote + 4; at + 1 < line.size(); at++)
            text += line[at] == '\\' ? line[++at] : line[at];
        texts.push_back(text);
    }
    return texts;
}

// Every text the program shows: the rows of the golden screens and each
// failure's message, the first-open message on either side of its path, and
// the usage text of --help.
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
    // The words of a run's end and the lines of the usage text that --help
    // prints, as the texts files for the build's encoder hold them.
    for (const char* file : {"endtexts.txt", "usage_texts.txt"})
        for (const std::string& text :
             EntriesOf(std::string(ROTLINE_SOURCE_DIR) + "/src/messages/" + file))
            texts.push_back(text);
    return texts;
}

// The Linux program quotes the system's own reason for a failure (strerror):
// the C library's table of those texts is the system's words, not the
// program's, and is blanked from its first text through its last.
void BlankSystemErrorTexts(std::string* image) {
    const std::string first("No error information", 21);
    size_t at = image->find(first);
    ASSERT_NE(at, std::string::npos) << "no table of the system's error texts";
    auto printable = [](char c) { return c >= ' ' && c < 0x7F; };
    while (at < image->size() &&
           (printable((*image)[at]) ||
            ((*image)[at] == 0 && at + 1 < image->size() && printable((*image)[at + 1]))))
        (*image)[at++] = '\0';
}

uint32_t LittleEndianAt(const std::string& image, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | static_cast<uint8_t>(image.at(at + static_cast<size_t>(i)));
    return value;
}

// A PE file's DOS stub says in English that it is no DOS program, and its
// import table names the system's functions ("GetEnvironmentStringsW"): both
// are blanked, the stub and every name the import table points to.
void BlankPeNameTables(std::string* image) {
    const size_t pe = LittleEndianAt(*image, 0x3C, 4);
    ASSERT_EQ(image->substr(pe, 4), std::string("PE\0\0", 4));
    image->replace(0x40, pe - 0x40, pe - 0x40, '\0');
    const uint32_t sections = LittleEndianAt(*image, pe + 6, 2);
    const size_t optional = pe + 24, table = optional + LittleEndianAt(*image, pe + 20, 2);
    ASSERT_EQ(LittleEndianAt(*image, optional, 2), 0x20Bu); // PE32+
    auto fileOffset = [&](uint32_t rva) -> size_t {
        for (uint32_t i = 0; i < sections; i++) {
            size_t at = table + i * 40;
            uint32_t address = LittleEndianAt(*image, at + 12, 4);
            uint32_t rawSize = LittleEndianAt(*image, at + 16, 4);
            if (rva >= address && rva - address < rawSize)
                return LittleEndianAt(*image, at + 20, 4) + (rva - address);
        }
        ADD_FAILURE() << "no section holds " << rva;
        return 0;
    };
    auto blankName = [&](size_t at) {
        for (; at < image->size() && (*image)[at] != 0; at++)
            (*image)[at] = '\0';
    };
    const uint32_t imports = LittleEndianAt(*image, optional + 112 + 8, 4);
    if (imports == 0)
        return;
    for (size_t entry = fileOffset(imports); LittleEndianAt(*image, entry + 12, 4) != 0;
         entry += 20) {
        blankName(fileOffset(LittleEndianAt(*image, entry + 12, 4)));
        uint32_t lookup = LittleEndianAt(*image, entry, 4);
        for (size_t at = fileOffset(lookup != 0 ? lookup : LittleEndianAt(*image, entry + 16, 4));;
             at += 8) {
            uint32_t low = LittleEndianAt(*image, at, 4), high = LittleEndianAt(*image, at + 4, 4);
            if (low == 0 && high == 0)
                break;
            if ((high & 0x80000000u) == 0) // by name: a hint, then the name
                blankName(fileOffset(low) + 2);
        }
    }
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
        if (program.format == Format::kElf) {
            BlankNameTables(&image);
            BlankSystemErrorTexts(&image);
        }
        if (program.format == Format::kPe)
            BlankPeNameTables(&image);
        // Plain by design: the run-time error's report, a separator of the end's
        // line, the names of the system's attributes for capabilities and ACLs,
        // and the user's programs directory, which the host looks up under HOME.
        for (const std::string plain : {"Runtime error ", ", but ", "security.capability",
                                        "system.posix_acl_", "/.local/bin"})
            for (size_t at = image.find(plain); at != std::string::npos; at = image.find(plain))
                image.replace(at, plain.size(), std::string(plain.size(), '\0'));
        for (const std::string& text : texts)
            for (size_t at = 0; at + kShortestRun <= text.size(); at++) {
                std::string run = text.substr(at, kShortestRun);
                // Blanks alone say nothing (the usage text lines up its columns so).
                if (run.find_first_not_of(' ') == std::string::npos)
                    continue;
                size_t found = image.find(run);
                EXPECT_EQ(found, std::string::npos)
                    << "\"" << text << "\": \"" << run << "\" at file offset " << found;
            }
    }
}

} // namespace
