// The copy is made by this run, in the image's directory: it starts with this
// run's owner, a mode of its own and whatever the directory's default ACL
// hands down. Each of these is put back to the image's own, in an order that
// keeps what came before: the owner first (a change of owner clears the
// set-user-ID bits and the capabilities), then the attributes, of which every
// one the image lacks is removed (an inherited ACL is one), then the mode,
// which on a file with an ACL is also its mask, and the capabilities last.
#include "platform/posix/imageaccess.h"

#include <errno.h>
#include <string.h>

#include "platform/posix/dosresult.h"
#include "platform/posix/runningimage.h"
#include "platform/posix/syscalls.h"
#include "platform/testing/hooks.h"

namespace {

constexpr char kCapabilities[] = "security.capability";
constexpr char kAclPrefix[] = "system.posix_acl_";

// The largest list of names and the largest value the kernel hands out.
constexpr size_t kAttributeMax = 65536;
char ImageNames[kAttributeMax];
char CopyNames[kAttributeMax];
uint8_t ImageValue[kAttributeMax];
uint8_t CopyValue[kAttributeMax];

uint16_t FailOnCall(ImageFailure lead, const char* call, int error) {
    SetImageCallFailure(lead, call, error, Image.path);
    return DosResultFromErrno(error);
}

bool StartsWith(const char* text, const char* lead) {
    return strncmp(text, lead, strlen(lead)) == 0;
}

ImageFailure LostFor(const char* name) {
    if (strcmp(name, kCapabilities) == 0)
        return ImageFailure::kCapabilitiesLost;
    return StartsWith(name, kAclPrefix) ? ImageFailure::kAccessListLost
                                        : ImageFailure::kAttributesLost;
}

// The names of fd's attributes, each ending in a zero byte; a file system
// that keeps none has none. -1 with errno set where they cannot be listed.
ssize_t ListAttributes(int fd, char* names) {
    ssize_t length = SysFlistxattr(fd, names, kAttributeMax);
    if (length < 0 && errno == EOPNOTSUPP)
        return 0;
    return length;
}

bool Listed(const char* names, ssize_t length, const char* name) {
    for (const char* p = names; p < names + length; p += strlen(p) + 1)
        if (strcmp(p, name) == 0)
            return true;
    return false;
}

// The image's value of name onto the copy, where the copy's differs.
uint16_t CopyAttribute(int image, int copy, const char* name) {
    ssize_t length = SysFgetxattr(image, name, ImageValue, sizeof ImageValue);
    if (length < 0)
        return FailOnCall(LostFor(name), "fgetxattr", errno);
    ssize_t held = SysFgetxattr(copy, name, CopyValue, sizeof CopyValue);
    if (held == length && memcmp(CopyValue, ImageValue, static_cast<size_t>(length)) == 0)
        return 0;
    if (SysFsetxattr(copy, name, ImageValue, static_cast<size_t>(length), 0) != 0)
        return FailOnCall(LostFor(name), "fsetxattr", errno);
    return 0;
}

// Every attribute but the capabilities: those the copy has and the image has
// not removed, the image's set.
uint16_t CopyAttributes(int image, int copy, const char* names, ssize_t length) {
    ssize_t copyLength = ListAttributes(copy, CopyNames);
    if (copyLength < 0)
        return FailOnCall(ImageFailure::kAttributesLost, "flistxattr", errno);
    for (const char* p = CopyNames; p < CopyNames + copyLength; p += strlen(p) + 1)
        if (!Listed(names, length, p) && SysFremovexattr(copy, p) != 0 && errno != ENODATA)
            return FailOnCall(LostFor(p), "fremovexattr", errno);
    for (const char* p = names; p < names + length; p += strlen(p) + 1) {
        if (strcmp(p, kCapabilities) == 0)
            continue;
        uint16_t result = CopyAttribute(image, copy, p);
        if (result != 0)
            return result;
    }
    return 0;
}

// Where the owner or the group cannot be the image's, nothing replaces it.
uint16_t CopyOwner(int copy, const struct stat& st) {
    uint16_t result;
    if (CountFileOperation("image-chown", Image.path, &result)) {
        SetImageFailure(ImageFailure::kOwnerLost, Image.path);
        return result;
    }
    if (SysFchown(copy, st.st_uid, st.st_gid) == 0)
        return 0;
    int error = errno;
    struct stat now;
    if (SysFstat(copy, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid)
        return 0;
    SetImageFailure(ImageFailure::kOwnerLost, Image.path);
    return DosResultFromErrno(error);
}

uint16_t CopyMode(int copy, const struct stat& st) {
    uint16_t result;
    if (CountFileOperation("image-chmod", Image.path, &result)) {
        SetImageFailure(ImageFailure::kRefused, Image.path);
        return result;
    }
    if (SysFchmod(copy, st.st_mode & 07777) == 0)
        return 0;
    return FailOnCall(ImageFailure::kCallFailed, "fchmod", errno);
}

} // namespace

uint16_t CopyImageAccess(int image, int copy, const struct stat& st) {
    uint16_t result = CopyOwner(copy, st);
    if (result != 0)
        return result;
    ssize_t length = ListAttributes(image, ImageNames);
    if (length < 0)
        return FailOnCall(ImageFailure::kAttributesLost, "flistxattr", errno);
    result = CopyAttributes(image, copy, ImageNames, length);
    if (result == 0)
        result = CopyMode(copy, st);
    if (result == 0 && Listed(ImageNames, length, kCapabilities))
        result = CopyAttribute(image, copy, kCapabilities);
    return result;
}
