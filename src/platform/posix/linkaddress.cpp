/*
 * Asks the loader once where the program lies in memory and answers from that stored result. The
 * first call to Layout walks the loaded objects; later calls reuse its static copy. Subtracting
 * the bias turns run-time addresses into link-time ones, which do not depend on where the program
 * was loaded.
 */
#include "platform/posix/linkaddress.h"

#include <link.h>

#include "platform/machine.h"
#include "platform/pc/host.h"

namespace {

struct ImageLayout {
    bool found;
    uintptr_t bias;
    uintptr_t linkStart;
    const void* programHeaders;
    uint16_t programHeaderCount;
};

int TakeFirstObject(struct dl_phdr_info* info, size_t, void* data) {
    ImageLayout* layout = static_cast<ImageLayout*>(data);
    // The first object reported is the program itself.
    layout->found = true;
    layout->bias = info->dlpi_addr;
    layout->programHeaders = info->dlpi_phdr;
    layout->programHeaderCount = info->dlpi_phnum;
    bool any = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // The flag lets the first loadable segment set the start, since no address is below the
        // zero linkStart begins with.
        if (ph.p_type == PT_LOAD && (!any || ph.p_vaddr < layout->linkStart)) {
            layout->linkStart = ph.p_vaddr;
            any = true;
        }
    }
    // Nonzero ends the walk, so shared objects cannot overwrite the program's values.
    return 1;
}

const ImageLayout& Layout() {
    static ImageLayout layout = {};
    if (!layout.found)
        dl_iterate_phdr(TakeFirstObject, &layout);
    return layout;
}

} // namespace

uintptr_t ImageLoadBias() {
    return Layout().bias;
}

uintptr_t ImageLinkStart() {
    return Layout().linkStart;
}

const void* LoadedProgramHeaders(uint16_t* count, size_t* entrySize) {
    *count = Layout().programHeaderCount;
    *entrySize = sizeof(ElfW(Phdr));
    return Layout().programHeaders;
}

// From the image's first loadable byte at its link-time address.
uint32_t HostCodeOffset(const void* code) {
    // With bias 0x5000 and link start 0x1000, code at 0x6010 gives 0x10.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code) - ImageLoadBias() -
                                 ImageLinkStart());
}

void LinkAddressOf(const void* variable, uint16_t* segment, uint32_t* address) {
    *segment = 0;
    *address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(variable) - ImageLoadBias());
}
