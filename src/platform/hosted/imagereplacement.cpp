#include "platform/hosted/imagereplacement.h"

#include "platform/hosted/imagesteps.h"
#include "platform/pc/host.h"
#include "platform/results.h"

namespace {

// A copy's name held by a live run is waited for this long, a millisecond at
// a time: a run holds it for a few system calls.
constexpr int kBusyWaits = 1000;
// A leftover that began a copy holds at least the image's headers: the first
// block a run writes holds them whole.
constexpr uint64_t kLeastLeftover = 4096;

// Where the system cannot copy the image, and where a leftover is compared
// with it, it goes through these blocks.
constexpr uint32_t kBlockSize = 65536;
uint8_t ImageBlock[kBlockSize];
uint8_t OtherBlock[kBlockSize];

struct Patch {
    uint64_t imageSize;
    uint32_t position, count;
};

uint32_t BlockOf(uint64_t offset, uint64_t end) {
    return end - offset < kBlockSize ? static_cast<uint32_t>(end - offset) : kBlockSize;
}

// The image's bytes from the start on, but for those the run patches (where
// each copy keeps what it stores): the whole image, the old one swapped out,
// or a copy its run was killed in the middle of writing.
bool HoldsThisProgram(const LeftoverFile& file, const Patch& patch) {
    uint64_t least = patch.imageSize < kLeastLeftover ? patch.imageSize : kLeastLeftover;
    if (file.size < least || file.size > patch.imageSize)
        return false;
    uint64_t patchEnd = static_cast<uint64_t>(patch.position) + patch.count;
    for (uint64_t at = 0; at < file.size;) {
        uint32_t block = BlockOf(at, file.size);
        if (!ImageStepReadImage(at, ImageBlock, block) ||
            !ImageStepReadLeftover(at, OtherBlock, block))
            return false;
        for (uint32_t i = 0; i < block; i++)
            if (ImageBlock[i] != OtherBlock[i] && (at + i < patch.position || at + i >= patchEnd))
                return false;
        at += block;
    }
    return true;
}

bool IsDeadRunsLeftover(const LeftoverFile& file, const Patch& patch) {
    if (!file.regular || file.held)
        return false;
    if (file.isImage)
        return true;
    return file.runsKind && (file.size == 0 || HoldsThisProgram(file, patch));
}

enum class Name : uint8_t { kFree, kHeld, kTaken };

// Removes what dead runs left; says what keeps the copy's own name.
Name Tidy(const Patch& patch) {
    Name name = Name::kFree;
    LeftoverFile file;
    for (bool first = true; ImageStepNextLeftover(first, &file); first = false) {
        if (IsDeadRunsLeftover(file, patch))
            ImageStepRemoveLeftover();
        else if (file.copysName)
            name = file.held ? Name::kHeld : Name::kTaken;
        ImageStepCloseLeftover();
    }
    return name;
}

// A step that takes the copy's name, asked again while a dead run's leftover
// is tidied away or a live run lets the name go.
uint16_t TakeCopysName(uint16_t (*step)(int attempt), const Patch& patch) {
    for (int attempt = 0; attempt <= kBusyWaits; attempt++) {
        uint16_t result = step(attempt);
        if (result != kImageNameTaken)
            return result;
        Name name = Tidy(patch);
        if (name == Name::kTaken)
            return ImageStepFail(ImageFailure::kPlaceTaken, true, kDosAccessDenied);
        if (name == Name::kHeld)
            HostSleep(1);
    }
    return ImageStepFail(ImageFailure::kBusy, false, kDosAccessDenied);
}

uint16_t CopyRange(uint64_t offset, uint64_t end) {
    bool bySystem = true;
    while (offset < end) {
        if (bySystem) {
            uint64_t moved = 0;
            uint16_t result = ImageStepCopyInSystem(offset, end, &moved);
            if (result != 0)
                return result;
            offset += moved;
            bySystem = moved > 0;
            continue;
        }
        uint32_t block = BlockOf(offset, end);
        uint16_t result = ImageStepReadForCopy(offset, ImageBlock, block);
        if (result == 0)
            result = ImageStepWriteCopy(ImageBlock, block);
        if (result != 0)
            return result;
        offset += block;
    }
    return 0;
}

// The image's bytes into the copy, the count bytes at position taken from
// bytes (those past its end left out: the image never grows).
uint16_t WriteCopy(const Patch& patch, const uint8_t* bytes) {
    uint16_t result = ImageStepBeginWriting();
    uint64_t size = patch.imageSize;
    uint64_t first = patch.position < size ? patch.position : size;
    uint64_t end = static_cast<uint64_t>(patch.position) + patch.count;
    uint64_t last = end < size ? end : size;
    if (result == 0)
        result = CopyRange(0, first);
    if (result == 0 && last > first)
        result = ImageStepWriteCopy(bytes, static_cast<uint32_t>(last - first));
    if (result == 0)
        result = CopyRange(last, size);
    return result;
}

} // namespace

uint16_t ReplaceImageByPlan(uint32_t position, const uint8_t* bytes, uint32_t count,
                            uint32_t* done) {
    *done = 0;
    Patch patch = {0, position, count};
    uint16_t result = ImageStepBegin(&patch.imageSize);
    if (result != 0)
        return result;
    // Only bytes of the image are rewritten; it never grows.
    if (static_cast<uint64_t>(position) + count > patch.imageSize)
        return ImageStepFail(ImageFailure::kRefused, false, kDosAccessDenied);
    Tidy(patch);
    result = TakeCopysName(ImageStepCreateCopy, patch);
    if (result != 0)
        return result;
    result = WriteCopy(patch, bytes);
    if (result == 0)
        result = ImageStepCopyTraits();
    if (result == 0)
        result = ImageStepSyncCopy();
    if (result == 0)
        result = TakeCopysName(ImageStepNameCopy, patch);
    if (result == 0)
        result = ImageStepSwap();
    if (result != 0) {
        ImageStepDiscardCopy();
        // No room for the copy is a short write to DOS: the program stays whole.
        return result == kShortWrite ? 0 : result;
    }
    ImageStepTakeCopy(position, bytes, count);
    *done = count;
    return ImageStepSyncFolder();
}
