#include "images.h"

#include <cstring>
#include <stdexcept>

#include "support/scratch.h"

uint64_t DosIndexOffset() {
    // The ELF image's addresses are offsets in the program's one segment.
    ElfSymbol index = FindElfSymbol(ROTLINE_ELF, "RotationIndex");
    std::string exe = ReadWholeFile(ROTLINE_EXE);
    uint64_t headerParagraphs =
        static_cast<uint8_t>(exe.at(8)) | (static_cast<uint8_t>(exe.at(9)) << 8);
    return headerParagraphs * 16 + (index.address - 0x100);
}

uint64_t HostedIndexOffset() {
    return FindElfSymbol(ROTLINE_BIN, "RotationIndex").fileOffset;
}

int16_t StoredIndex(const std::string& image, uint64_t offset) {
    if (offset + 2 > image.size())
        throw std::runtime_error("index beyond the file");
    return static_cast<int16_t>(static_cast<uint8_t>(image[offset]) |
                                (static_cast<uint8_t>(image[offset + 1]) << 8));
}

std::vector<uint64_t> DifferingOffsets(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        throw std::runtime_error("lengths differ: " + std::to_string(a.size()) + " and " +
                                 std::to_string(b.size()));
    std::vector<uint64_t> offsets;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            offsets.push_back(i);
    return offsets;
}
