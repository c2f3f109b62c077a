// Where the loader placed the running image.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Run-time address minus link-time address (0 for an image linked to run where it is).
uintptr_t ImageLoadBias();
// The link-time address of the image's first loadable byte.
uintptr_t ImageLinkStart();
// The program header table the running image was loaded with, as it lies in
// memory: *count entries of *entrySize bytes.
const void* LoadedProgramHeaders(uint16_t* count, size_t* entrySize);
