// Why the host could not identify, open or rewrite the running image, in the
// words of the line on standard error: the reasons HostImageFailureReason gives.
#pragma once

inline constexpr char kImageNotIdentified[] = "the running executable could not be identified";
inline constexpr char kImageReplaced[] = "the executable was replaced during the run";
inline constexpr char kImageReadOnly[] = "it is read-only";
inline constexpr char kImageFolderReadOnly[] = "its folder is not writable";
inline constexpr char kImageOwnerLost[] = "its owner and group can't be kept";
inline constexpr char kImageDiskFull[] = "its disk is full";
inline constexpr char kImageBusy[] = "another run is replacing it";
inline constexpr char kImagePlaceTaken[] = "its new copy's place is taken by another file";
inline constexpr char kImageRefused[] = "the system refused to write it";
