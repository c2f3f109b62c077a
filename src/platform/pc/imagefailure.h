// Why the host could not identify, open or rewrite the running image: the
// reasons HostImageFailureReason gives, which the line on standard error puts
// into words.
#pragma once

#include <stdint.h>

enum class ImageFailure : uint8_t {
    kNone,
    kNotIdentified,  // the running executable could not be identified
    kReplaced,       // the executable was replaced during the run
    kReadOnly,       // the file is read-only
    kFolderReadOnly, // its directory may not be written
    kOwnerLost,      // a new copy could not keep its owner and group
    kDiskFull,       // no room for the new copy
    kBusy,           // another run is replacing it
    kPlaceTaken,     // the new copy's place is taken by another file
    kRefused,        // the system refused a step: its error says why
};

inline constexpr ImageFailure kImageNoFailure = ImageFailure::kNone;
inline constexpr ImageFailure kImageNotIdentified = ImageFailure::kNotIdentified;
inline constexpr ImageFailure kImageReplaced = ImageFailure::kReplaced;
inline constexpr ImageFailure kImageReadOnly = ImageFailure::kReadOnly;
inline constexpr ImageFailure kImageFolderReadOnly = ImageFailure::kFolderReadOnly;
inline constexpr ImageFailure kImageOwnerLost = ImageFailure::kOwnerLost;
inline constexpr ImageFailure kImageDiskFull = ImageFailure::kDiskFull;
inline constexpr ImageFailure kImageBusy = ImageFailure::kBusy;
inline constexpr ImageFailure kImagePlaceTaken = ImageFailure::kPlaceTaken;
inline constexpr ImageFailure kImageRefused = ImageFailure::kRefused;
