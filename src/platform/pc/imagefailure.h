// Why the host could not identify, open or rewrite the running image: the
// reasons HostImageFailureReason gives, which the line on standard error puts
// into words.
#pragma once

#include <stdint.h>

enum class ImageFailure : uint8_t {
    kNone,
    kNotIdentified,    // the running executable could not be identified
    kReplaced,         // the executable was replaced during the run
    kReadOnly,         // the file is read-only
    kFolderReadOnly,   // its directory may not be written
    kOwnerLost,        // a new copy could not keep its owner and group
    kAccessListLost,   // nor its ACL
    kAttributesLost,   // nor its extended attributes
    kCapabilitiesLost, // nor its capabilities
    kDiskFull,         // no room for the new copy
    kQuotaFull,        // the disk quota is reached
    kSizeLimit,        // the new copy would be over the file size limit (ulimit -f)
    kBusy,             // another run is replacing it
    kPlaceTaken,       // the new copy's place is taken by another file
    kRefused,          // the system refused a step: its error says why
    kCallFailed,       // a call failed for no reason above: the call and its error
    kStoredNotDurable, // the new image is in its place, its folder not synced to disk
};

inline constexpr ImageFailure kImageNoFailure = ImageFailure::kNone;
inline constexpr ImageFailure kImageNotIdentified = ImageFailure::kNotIdentified;
inline constexpr ImageFailure kImageReplaced = ImageFailure::kReplaced;
inline constexpr ImageFailure kImageReadOnly = ImageFailure::kReadOnly;
inline constexpr ImageFailure kImageFolderReadOnly = ImageFailure::kFolderReadOnly;
inline constexpr ImageFailure kImageOwnerLost = ImageFailure::kOwnerLost;
inline constexpr ImageFailure kImageAccessListLost = ImageFailure::kAccessListLost;
inline constexpr ImageFailure kImageAttributesLost = ImageFailure::kAttributesLost;
inline constexpr ImageFailure kImageCapabilitiesLost = ImageFailure::kCapabilitiesLost;
inline constexpr ImageFailure kImageDiskFull = ImageFailure::kDiskFull;
inline constexpr ImageFailure kImageQuotaFull = ImageFailure::kQuotaFull;
inline constexpr ImageFailure kImageSizeLimit = ImageFailure::kSizeLimit;
inline constexpr ImageFailure kImageBusy = ImageFailure::kBusy;
inline constexpr ImageFailure kImagePlaceTaken = ImageFailure::kPlaceTaken;
inline constexpr ImageFailure kImageRefused = ImageFailure::kRefused;
inline constexpr ImageFailure kImageCallFailed = ImageFailure::kCallFailed;
// The one failure after which the new image is in its place all the same: its
// position is stored, only perhaps not yet on disk.
inline constexpr ImageFailure kImageStoredNotDurable = ImageFailure::kStoredNotDurable;

// Whether the reason given leaves the new image, and so the index, in place.
inline bool ImageFailureLeavesIndexStored(ImageFailure reason) {
    return reason == kImageStoredNotDurable;
}
