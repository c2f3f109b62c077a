// What the PC keeps for each DOS handle, shared by the file calls and the
// region locks.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

enum class HandleKind : uint8_t {
    kNullDevice, // AUX and PRN: what is written is swallowed, a read gives nothing
    kStream,     // standard input, output or error: a device of the host's
    kFile,       // a regular file of the host: seekable, lockable, read to the full count
    kImage,      // the running program's own file, read and rewritten through the host
};

struct OpenFile {
    bool open;
    HostAccess access;
    HandleKind kind;
    // kFile: a byte went out through this handle, and so goes to the disk at its close.
    bool written;
    HostFile file;     // kStream and kFile
    uint64_t position; // kFile: where the host's position is; kImage: the PC's own
    // kFile: the last region lock that another holder refused this handle.
    bool refused;
    uint32_t refusedOffset, refusedLength;
    // kFile: the last exclusive region lock this handle took and still holds.
    // No one else can hold a byte of it, so no transfer inside it asks the host.
    bool holdsExclusive;
    uint32_t heldOffset, heldLength;
};

// DOS gives a process 20 handles, five of them taken by its standard devices.
inline constexpr uint16_t kHandleCount = 20;
inline constexpr uint16_t kFirstFileHandle = 5;

// The open handle's entry, or nullptr.
OpenFile* FileOf(uint16_t handle);

inline bool CanRead(const OpenFile& f) {
    return f.access == HostAccess::kRead || f.access == HostAccess::kReadWrite;
}

inline bool CanWrite(const OpenFile& f) {
    return f.access == HostAccess::kWrite || f.access == HostAccess::kReadWrite;
}
