// The kernel's list of this process's mappings (/proc/self/maps): which file,
// by device, inode and name, lies at an address.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

struct MappedFile {
    dev_t device;
    ino_t inode;
    // The name as the kernel wrote it: a line feed in it stands as "\012", and
    // " (deleted)" follows the name of a file no longer linked.
    char path[PATH_MAX];
    size_t length;
};

// One line of the list, without its line end. True when the line maps a file
// by an absolute name and address lies in its range; the file goes to *file.
bool ParseMapsLine(const char* line, size_t length, uintptr_t address, MappedFile* file);
// The file mapped at address in this process; false where there is none or
// the list cannot be read.
bool FindMappedFile(uintptr_t address, MappedFile* file);
