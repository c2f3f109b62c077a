// The steps of replacing the running image, as each host gives them to the
// one plan that orders them (hosted/imagereplacement.cpp). A step does one
// thing with the system and nothing more; where it fails it has already set
// the image's failure (HostImageFailureReason of pc/host.h), and it returns
// the DOS result. In the test build each counts itself among the run's file
// operations under the names the plan lists, so that a test can fail it.
#pragma once

#include <stdint.h>

#include "platform/pc/imagefailure.h"

// A copy's name is held by another file: the plan tidies it and asks again.
inline constexpr uint16_t kImageNameTaken = 80;

// The image's size; what the host must know of it before a copy is made.
uint16_t ImageStepBegin(uint64_t* size);

// A file found under one of the names a run gives what it leaves beside the
// image, opened as the folder's own entry, never through a link.
struct LeftoverFile {
    bool regular;   // a regular file, the folder's own entry
    bool held;      // a live run holds it
    bool isImage;   // the running image itself, linked under that name
    bool runsKind;  // the owner and mode a run gives its copy, where the host keeps them
    bool copysName; // under the name this run's copy takes: while it is there, none is made
    uint64_t size;
};

// The next such file, opened (first: from the start); false when there is none
// more. Each is closed before the next.
bool ImageStepNextLeftover(bool first, LeftoverFile* file);
// size bytes of the open leftover, or of the image, from offset; false where
// fewer are there or the read fails. Sets no failure.
bool ImageStepReadLeftover(uint64_t offset, void* buffer, uint32_t size);
bool ImageStepReadImage(uint64_t offset, void* buffer, uint32_t size);
// Removes the open leftover where its name still holds it.
void ImageStepRemoveLeftover();
void ImageStepCloseLeftover();

// The copy, made exclusively and held by this run at once; kImageNameTaken
// where it takes its name now and another file has it. attempt counts from 0.
uint16_t ImageStepCreateCopy(int attempt);
// The copy's writing begins.
uint16_t ImageStepBeginWriting();
// The image's bytes from offset up to end onto the copy, copied by the system
// itself; *moved how many, 0 where the system cannot copy them here (the plan
// then copies through memory).
uint16_t ImageStepCopyInSystem(uint64_t offset, uint64_t end, uint64_t* moved);
// The image's size bytes from offset, for the copy; fails where the image
// ends early (it changed under the run) or the read fails.
uint16_t ImageStepReadForCopy(uint64_t offset, void* buffer, uint32_t size);
// count bytes onto the copy; kShortWrite where the disk, a quota or a size
// limit took fewer, the failure saying which.
uint16_t ImageStepWriteCopy(const void* bytes, uint32_t count);
// The image's owner, mode, access and attributes onto the copy, or none of it.
uint16_t ImageStepCopyTraits();
// The copy on the disk, and from then on held for reading only: no one can
// start a program that a run holds open for writing.
uint16_t ImageStepSyncCopy();
// The copy under its name, where it was made without one (kImageNameTaken as above).
uint16_t ImageStepNameCopy(int attempt);
// The copy into the image's place, only where that place still holds the
// image, and the old image dropped: the file at the path is always a whole
// program, old or new.
uint16_t ImageStepSwap();
// A copy that did not take the image's place leaves nothing behind.
void ImageStepDiscardCopy();
// From here the copy is the running image, with the count bytes at position.
void ImageStepTakeCopy(uint32_t position, const uint8_t* bytes, uint32_t count);
// The folder's entries on the disk; a failure says that the new image is in
// place all the same (ImageFailure::kStoredNotDurable).
uint16_t ImageStepSyncFolder();

// The plan's own verdicts: reason for the image, or for the copy's name.
uint16_t ImageStepFail(ImageFailure reason, bool atCopysName, uint16_t result);
