// A file opened for reading only is read through a block of its own where it
// is read in smaller pieces: a system call and a lock probe for each piece of
// a few hundred bytes, as DOS programs read text, would cost more than the
// rest of a run. The host's position stays at the end of what the block holds.
#pragma once

#include <stdint.h>

#include "platform/pc/handles.h"

inline constexpr uint16_t kReadAheadSize = 16384;

// The block of handle emptied; reads of it go through the block from now on
// where `on`, else straight to the host.
void StartReadAhead(uint16_t handle, bool on);
// The block emptied, its bytes given up: the host's position was set anew.
void EmptyReadAhead(uint16_t handle);
// Whether a read of count bytes through handle is served from its block: one
// of fewer bytes than the block holds. A larger one would only be copied twice.
bool ReadsThroughBlock(uint16_t handle, uint16_t count);
// DosRead through the block: the block is filled from the host where it holds
// fewer than count bytes. Bytes that another holder has locked end the block
// where they begin, and a read of count bytes over them fails, as DOS fails
// it; a lock taken later over bytes the block already holds is not seen.
uint16_t ReadThroughBlock(uint16_t handle, OpenFile* f, uint8_t* buffer, uint16_t count,
                          uint16_t* done);
// Before a read or seek that leaves the block aside: the host's position set
// back to the first byte not handed out, and the block emptied.
uint16_t GiveBackReadAhead(uint16_t handle, OpenFile* f);
