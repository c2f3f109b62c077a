/*
 * Finds RotationIndex in each build's executable through the symbol of an ELF image, and reads and
 * compares file bytes so that tests can tell what a run changed.
 */
#include "images.h"

#include <cstring>
#include <stdexcept>

#include "support/bytes.h"
#include "support/scratch.h"

uint64_t DosIndexOffset() {
    // The ELF image's addresses are offsets in the program's one segment.
    ElfSymbol index = FindElfSymbol(ROTLINE_ELF, "RotationIndex");
    std::string exe = ReadWholeFile(ROTLINE_EXE);
    uint64_t headerParagraphs = LittleEndianAt(exe, 8, 2);
    // The file holds the header first, then the image from address 100h on: with 2 header
    // paragraphs and the symbol at 1100h, 32 + 4096 = 4128.
    return headerParagraphs * 16 + (index.address - 0x100);
}

uint64_t HostedIndexOffset() {
    return FindElfSymbol(ROTLINE_BIN, "RotationIndex").fileOffset;
}

int16_t StoredIndex(const std::string& image, uint64_t offset) {
    if (offset + 2 > image.size())
        throw std::runtime_error("index beyond the file");
    return static_cast<int16_t>(LittleEndianAt(image, offset, 2));
}

std::vector<uint64_t> DifferingOffsets(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        throw std::runtime_error("lengths differ: " + std::to_string(a.size()) + " and " +
                                 std::to_string(b.size()));
    std::vector<size_t> at = Differences(a, b);
    return std::vector<uint64_t>(at.begin(), at.end());
}
