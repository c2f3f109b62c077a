// The running executable's file: told apart from every other file, and
// rewritten only by replacing it whole.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

// The file at path (symbolic links followed) is from now on the running image.
void SetRunningImage(const char* path);
void ForgetRunningImage();
// The resolved path of the running image; empty when there is none.
const char* RunningImagePath();
bool IsRunningImage(const struct stat& st);
// Whether host path names the place of the running image, whatever file is there now.
bool IsAtRunningImagePath(const char* path);

// Writes count bytes at position into the image whose open read-only
// descriptor is *fd, by writing a whole patched copy beside it and renaming it
// over the image. On success *fd reads the new image, positioned after the
// bytes, and *done is count. The file on disk is always the whole old or the
// whole new image.
uint16_t ReplaceImageBytes(int* fd, uint32_t position, const uint8_t* bytes, uint16_t count,
                           uint16_t* done);
