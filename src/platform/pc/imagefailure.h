// Why the host could not identify, open or rewrite the running image: the
// reasons HostImageFailureReason gives, which the line on standard error puts
// into words.
#pragma once

#include <stdint.h>

enum class ImageFailure : uint8_t {
    kNone,
    kNotIdentified,      // the running executable could not be identified
    kReplaced,           // the executable was replaced during the run
    kReadOnly,           // the file is read-only
    kFolderReadOnly,     // its directory may not be written
    kOwnerLost,          // a new copy could not keep its owner and group
    kAccessListLost,     // nor its ACL
    kAttributesLost,     // nor its extended attributes
    kCapabilitiesLost,   // nor its capabilities
    kDiskFull,           // no room for the new copy
    kQuotaFull,          // the disk quota is reached
    kSizeLimit,          // the new copy would be over the file size limit (ulimit -f)
    kBusy,               // another run is replacing it
    kPlaceTaken,         // the new copy's place is taken by another file
    kRefused,            // the system refused a step: its error says why
    kCallFailed,         // a call failed for no reason above: the call and its error
    kStoredNotDurable,   // the new image is in its place, its folder not synced to disk
    kHeldByOtherProgram, // another program holds the file open so that it cannot be moved
    kSystemProgram,      // the system's program, which no run rewrites, whoever runs it
};

// Whether the reason given leaves the new image, and so the index, in place:
// only kStoredNotDurable, after which the position is stored, only perhaps not
// yet on disk.
inline bool ImageFailureLeavesIndexStored(ImageFailure reason) {
    return reason == ImageFailure::kStoredNotDurable;
}
