// The names a run gives what it puts beside the running image, the same on
// every host, in its own characters (bytes on POSIX, UTF-16 on Windows):
//
//   .~NAME.new            the copy, one name for each program file, so that a
//                         later run finds what a run killed meanwhile left there
//   .~NAME.XXXXXXXX.old   the image moved aside (where a host moves it rather
//                         than swap names), eight hexadecimal digits of its own,
//                         as it may stay while it still runs
//
// NAME is the image's own name; one too long to fit is cut short and ends in
// "~" and a hash of the whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The longest name a directory entry has, in characters, on every host here.
inline constexpr size_t kLeftoverNameMax = 255;
inline constexpr size_t kLeftoverTagLength = 8;

namespace leftovernames {

template <typename Char> size_t Put(Char* name, size_t at, const char* text) {
    for (; *text != 0; text++)
        name[at++] = static_cast<Char>(*text);
    return at;
}

template <typename Char>
size_t PutHex(Char* name, size_t at, uint32_t value, size_t count, const char* digits) {
    for (size_t i = count; i-- > 0; value >>= 4)
        name[at + i] = static_cast<Char>(digits[value & 0xF]);
    return at + count;
}

// ".~", then NAME as far as room characters hold it.
template <typename Char> size_t PutHead(const Char* image, size_t length, size_t room, Char* name) {
    size_t at = Put(name, 0, ".~");
    if (length <= room) {
        for (size_t i = 0; i < length; i++)
            name[at++] = image[i];
        return at;
    }
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (static_cast<uint32_t>(image[i]) & (sizeof(Char) == 1 ? 0xFFu : 0xFFFFu))) *
               16777619u;
    for (size_t i = 0; i + 9 < room; i++)
        name[at++] = image[i];
    at = Put(name, at, "~");
    return PutHex(name, at, hash, 8, "0123456789ABCDEF");
}

} // namespace leftovernames

// ".~NAME.new" into name (kLeftoverNameMax + 1 characters), zero-terminated;
// its length.
template <typename Char> size_t MakeCopyName(const Char* image, size_t length, Char* name) {
    size_t at = leftovernames::PutHead(image, length, kLeftoverNameMax - 6, name);
    at = leftovernames::Put(name, at, ".new");
    name[at] = 0;
    return at;
}

// ".~NAME.XXXXXXXX.old" with tag's digits, likewise.
template <typename Char>
size_t MakeAsideName(const Char* image, size_t length, uint32_t tag, Char* name) {
    size_t at =
        leftovernames::PutHead(image, length, kLeftoverNameMax - 7 - kLeftoverTagLength, name);
    at = leftovernames::Put(name, at, ".");
    at = leftovernames::PutHex(name, at, tag, kLeftoverTagLength, "0123456789abcdef");
    at = leftovernames::Put(name, at, ".old");
    name[at] = 0;
    return at;
}

// Whether candidate (zero-terminated) is an aside name of the image's: the
// name made with some tag of eight lower-case hexadecimal digits.
template <typename Char> bool IsAsideName(const Char* image, size_t length, const Char* candidate) {
    Char made[kLeftoverNameMax + 1];
    size_t total = MakeAsideName(image, length, 0, made);
    size_t tagAt = total - 4 - kLeftoverTagLength;
    for (size_t i = 0; i <= total; i++) {
        bool inTag = i >= tagAt && i < tagAt + kLeftoverTagLength;
        Char c = candidate[i];
        if (inTag ? !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) : c != made[i])
            return false;
    }
    return true;
}
