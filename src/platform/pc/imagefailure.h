// Why the host could not identify, open or rewrite the running image, in the
// words of the line on standard error: the reasons HostImageFailureReason gives.
#pragma once

inline constexpr char kImageNotIdentified[] = "the running executable could not be identified";
inline constexpr char kImageReplaced[] = "the executable was replaced during the run";
inline constexpr char kImageReadOnly[] = "it is read-only";
inline constexpr char kImageFolderReadOnly[] = "its folder is not writable";
inline constexpr char kImageOwnerLost[] = "its owner and group can't be kept";
inline constexpr char kImageAccessListLost[] = "its ACL can't be kept";
inline constexpr char kImageAttributesLost[] = "its extended attributes can't be kept";
inline constexpr char kImageCapabilitiesLost[] = "its capabilities can't be kept";
inline constexpr char kImageDiskFull[] = "its disk is full";
inline constexpr char kImageQuotaFull[] = "its disk quota is reached";
inline constexpr char kImageSizeLimit[] = "its new copy is over ulimit -f";
inline constexpr char kImageBusy[] = "another run is replacing it";
inline constexpr char kImagePlaceTaken[] = "its new copy's place is taken by another file";
inline constexpr char kImageRefused[] = "the system refused to write it";
// A system call that failed for no reason above: "CALL failed: EPERM (error 1)".
inline constexpr char kImageCallFailed[] = " failed: ";
// The one failure after which the new image is in its place all the same: its
// position is stored, only perhaps not yet on disk.
inline constexpr char kImageStoredNotDurable[] = "its folder could not be synced to disk";

// Whether the reason given leaves the new image, and so the index, in place.
inline bool ImageFailureLeavesIndexStored(const char* reason) {
    for (const char* lead = kImageStoredNotDurable; *lead != 0; lead++, reason++)
        if (*reason != *lead)
            return false;
    return true;
}
