// DOS region locks are mandatory: a transfer over bytes that another holder
// has locked fails with 33. Where the host's locks are advisory (POSIX) the
// host says who holds what, and the PC fails the transfer itself; where the
// host enforces none (Wine) the region another holder refused this handle is
// kept instead, and a transfer over it fails in the same way.
#pragma once

#include <stdint.h>

#include "platform/pc/handles.h"

// The first byte from offset on, within length bytes, that a transfer through f
// may not touch: one another holder has locked, or one of the region refused
// to f. False where there is none, or where the file system keeps no locks.
bool FindLockedByte(const OpenFile& f, uint64_t offset, uint32_t length, uint64_t* first);
// A transfer of count bytes at offset through f failed with 33: the refused
// region it met, if any, is forgotten, and the next transfer asks the host
// again, as the other holder may have let go meanwhile.
void ForgetRefusedRegion(OpenFile* f, uint64_t offset, uint32_t count);
// Whether a transfer of count bytes at offset through f must fail with 33 (the
// refused region it meets forgotten then).
bool TransferRefused(OpenFile* f, uint64_t offset, uint32_t count);
