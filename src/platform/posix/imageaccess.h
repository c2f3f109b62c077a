// The new image given exactly the old one's access: owner and group, mode,
// access ACL (or none), extended attributes and file capabilities.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

// Makes copy's access that of image, whose status is st. 0, or the DOS result
// with the image failure set: then the copy must not take the image's place.
uint16_t CopyImageAccess(int image, int copy, const struct stat& st);
