// What the user can do about a program file a run may not rewrite. The host's
// place for a user's own programs is %LOCALAPPDATA%\Programs: a copy goes into
// a folder of its own there. A file under the user's profile is their own, so
// that its read-only attribute is theirs to clear.
#include "platform/win32/winhost.h"

namespace {

wchar_t* Variable(const wchar_t* name, wchar_t* value, DWORD room) {
    DWORD units = GetEnvironmentVariableW(name, value, room);
    return units == 0 || units >= room ? nullptr : value;
}

// Whether path is place or lies under it, without regard to case.
bool Under(const wchar_t* path, int pathUnits, const wchar_t* place, bool exactly) {
    int units = lstrlenW(place);
    while (units > 0 && place[units - 1] == L'\\')
        units--;
    if (units == 0 || pathUnits < units ||
        CompareStringOrdinal(path, units, place, units, TRUE) != CSTR_EQUAL)
        return false;
    if (exactly)
        return pathUnits == units || (pathUnits == units + 1 && path[units] == L'\\');
    return pathUnits > units && path[units] == L'\\';
}

} // namespace

ImageRemedy HostImageRemedy() {
    ImageFailure reason = HostImageFailureReason();
    if (reason != ImageFailure::kReadOnly && reason != ImageFailure::kFolderReadOnly)
        return ImageRemedy::kNone;
    static wchar_t path[kWideMax], place[kWideMax];
    int units = MultiByteToWideChar(CP_UTF8, 0, HostImageFailurePath(), -1, path,
                                    static_cast<int>(kWideMax));
    if (units <= 1)
        return ImageRemedy::kNone;
    units--;
    if (reason == ImageFailure::kReadOnly)
        return Variable(L"USERPROFILE", place, kWideMax) != nullptr &&
                       Under(path, units, place, false)
                   ? ImageRemedy::kMakeWritable
                   : ImageRemedy::kCopy;
    // A copy advised into the program's own folder would be the program itself.
    int folder = units;
    while (folder > 0 && path[folder - 1] != L'\\')
        folder--;
    static const wchar_t kOwnPlace[] = L"\\Programs\\rotline";
    DWORD room = kWideMax - sizeof kOwnPlace / sizeof kOwnPlace[0];
    if (folder > 0 && Variable(L"LOCALAPPDATA", place, room) != nullptr) {
        lstrcatW(place, kOwnPlace);
        if (Under(path, folder - 1, place, true))
            return ImageRemedy::kNone;
    }
    return ImageRemedy::kCopy;
}
