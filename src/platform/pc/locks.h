// DOS region locks are mandatory: a transfer over bytes that another holder
// has locked fails with 33. Where the host's locks are advisory (POSIX) the
// host says who holds what, and the PC fails the transfer itself; where the
// host enforces none (Wine) the region another holder refused this handle is
// kept instead, and a transfer over it fails in the same way. Only a handle
// that may write is held to them here: one that only reads reads as the host's
// own readers do.
#pragma once

#include <stdint.h>

#include "platform/pc/handles.h"

// Whether a transfer of count bytes at offset through f must fail with 33 (the
// refused region it meets forgotten then). Never for a read-only handle.
bool TransferRefused(OpenFile* f, uint64_t offset, uint32_t count);
