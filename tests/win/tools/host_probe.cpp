// The Windows host's calls, one at a time, for the tests of the host itself:
//
//   host_probe tail [...]            prints the command tail the host gives
//   host_probe env <name>            prints the environment string of name
//   host_probe image                 prints the program's own path, as the host finds it
//   host_probe patch <offset> <byte> replaces the program's own file with a copy
//                                    whose byte at offset is changed, as the
//                                    self-update does; exit 0 or the DOS result
#include "platform/pc/host.h"
#include "toolkit.h"

namespace {

struct Wanted {
    const char* name;
    uint32_t length;
    bool found;
};

void PrintIfNamed(void* context, const char* entry, uint32_t length) {
    Wanted* wanted = static_cast<Wanted*>(context);
    uint32_t i = 0;
    while (i < wanted->length && i < length && entry[i] == wanted->name[i])
        i++;
    if (i != wanted->length || i >= length || entry[i] != '=' || wanted->found)
        return;
    wanted->found = true;
    static char line[65536];
    uint32_t n = length < sizeof line - 2 ? length : sizeof line - 2;
    for (uint32_t k = 0; k < n; k++)
        line[k] = entry[k];
    line[n] = '\n';
    line[n + 1] = 0;
    PutText(line);
}

uint8_t CopyBlock[65536];

// The self-update's replacement: the whole image copied beside it with one
// byte changed, flushed, reopened for reading only, and moved into place.
uint16_t PatchOwnImage(uint64_t offset, uint8_t value) {
    static HostPath image, copy;
    HostFileId id;
    uint16_t result = HostFindOwnImage(&image, &id);
    if (result != 0)
        return result;
    HostTidyBesideImage(image);
    HostFile from, to;
    result = HostOpen(image, HostAccess::kRead, &from);
    if (result != 0)
        return result;
    result = HostCreateBeside(image, &copy, &to);
    if (result != 0) {
        HostClose(from);
        return result;
    }
    uint64_t at = 0;
    while (result == 0) {
        uint32_t got = 0, put = 0;
        result = HostRead(from, CopyBlock, sizeof CopyBlock, &got);
        if (result != 0 || got == 0)
            break;
        if (offset >= at && offset < at + got)
            CopyBlock[offset - at] = value;
        result = HostWrite(to, CopyBlock, got, &put);
        if (result == 0 && put != got)
            result = kShortWrite;
        at += got;
    }
    if (result == 0)
        result = HostCopyFileTraits(from, to);
    if (result == 0)
        result = HostFlush(to);
    HostClose(to);
    HostFile reading;
    if (result == 0)
        result = HostOpen(copy, HostAccess::kRead, &reading);
    if (result == 0) {
        result = HostInstallCopy(copy, image);
        HostClose(reading);
    }
    if (result != 0)
        HostRemoveFile(copy);
    HostClose(from);
    return result;
}

} // namespace

uint32_t ToolMain(const ToolArgs& args) {
    HostStart();
    static char text[4 * 32768];
    if (args.count >= 1 && SameText(args.arg[0], "tail")) {
        uint16_t length = HostCommandTail(text, 126);
        text[length] = '\n';
        text[length + 1] = 0;
        PutText(text);
        return 0;
    }
    if (args.count == 2 && SameText(args.arg[0], "env")) {
        uint32_t length = 0;
        while (args.arg[1][length] != 0 && length + 1 < sizeof text) {
            text[length] = static_cast<char>(args.arg[1][length]);
            length++;
        }
        Wanted wanted = {text, length, false};
        HostVisitEnvironment(PrintIfNamed, &wanted);
        return wanted.found ? 0 : 1;
    }
    if (args.count == 1 && SameText(args.arg[0], "image")) {
        static HostPath image;
        HostFileId id;
        uint16_t result = HostFindOwnImage(&image, &id);
        if (result == 0) {
            PutText(image.text);
            PutText("\n");
        }
        return result;
    }
    uint64_t offset = 0, value = 0;
    if (args.count == 3 && SameText(args.arg[0], "patch") && ParseNumber(args.arg[1], &offset) &&
        ParseNumber(args.arg[2], &value) && value <= 0xFF)
        return PatchOwnImage(offset, static_cast<uint8_t>(value));
    PutText("usage: host_probe tail|env|image|patch ...\n");
    return 120;
}
