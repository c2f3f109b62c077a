// Where the two builds keep RotationIndex in their executable files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/elfsymbol.h"

// The offset of RotationIndex in ROTLINE.EXE: the MZ header's paragraphs at
// offset 8, then the symbol's place in the image, which is loaded at 100h.
uint64_t DosIndexOffset();
// The offset of RotationIndex in the hosted rotline.
uint64_t HostedIndexOffset();

// The little-endian 16-bit value at offset of the file's bytes.
int16_t StoredIndex(const std::string& image, uint64_t offset);

// The offsets at which two files of equal length differ; throws for unequal lengths.
std::vector<uint64_t> DifferingOffsets(const std::string& a, const std::string& b);
