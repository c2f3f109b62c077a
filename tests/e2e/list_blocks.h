// The size of the blocks each build reads the list in: where a line end split
// across a block's end, or a read failing at one, falls differs between them.
#pragma once

#include <stddef.h>

#include "../../src/platform/config.h"

// The Linux and Windows programs, as their platform/config.h sets it.
inline constexpr size_t kHostedListBlock = kTextBlockSize;
// ROTLINE.EXE reads text as DOS does.
inline constexpr size_t kDosListBlock = 128;
