// Replacing the running image: the one plan of every hosted build, as a lock
// file is one discipline whatever the system. Its steps, in order, each the
// host's (hosted/imagesteps.h), each counted in the test build by the name
// given here, by which a test fails or stops a run at it:
//
//   tidy            what dead runs left beside the image goes (not counted)
//   image-read      the image's size is taken
//   image-create    the copy is made, exclusively, held by this run
//   image-write     the image's bytes go into it, the patched ones changed
//   image-chown     (POSIX) the copy's owner and group are the image's
//   image-chmod     (POSIX) its mode, after its attributes, ACL included
//   image-attributes (Windows) its file attributes, owner and ACL
//   image-sync      the copy is on the disk, then held for reading only
//   image-link      (POSIX) the copy gets its name, where it was made without
//   image-aside     (Windows) the image's place is held: no other run swaps it
//   image-rename    the copy takes the image's place, where it still holds it
//                   (on Windows in one call, the image left under an aside name)
//   image-syncdir   (POSIX) the folder's entries are on the disk
//
// A run holds what it makes from the moment it has it until it is gone, and
// never needs a file open for writing to tell that another run holds one. A
// file under a name runs give what they leave is removed only where no live
// run holds it and it is, beyond doubt, a run's leftover: the program itself
// linked there, or a file with a copy's owner and mode, empty or this very
// program but for the patched bytes. Nothing else beside the image is touched.
#pragma once

#include <stdint.h>

// Replaces the image by a whole copy with the count bytes at position taken
// from bytes (it never grows). 0 with *done == count; 0 with *done 0 where the
// disk, a quota or a size limit had no room for the copy, as DOS reports a
// short write; else the DOS result, the image's failure set.
uint16_t ReplaceImageByPlan(uint32_t position, const uint8_t* bytes, uint32_t count,
                            uint32_t* done);
