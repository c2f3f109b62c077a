// Why the host's last operation on the running image failed, kept once for
// every host: each host says what happened, and the line on standard error
// reads it back through HostImageFailureReason and the rest of platform/pc/host.h.
#pragma once

#include <stdint.h>

#include "platform/pc/imagefailure.h"

// reason as pc/imagefailure.h names it; path the host path concerned (kept by
// address: it must live as long as the run). The host's last error goes with it.
void SetImageFailure(ImageFailure reason, const char* path);
// A call that failed with the host's error: lead is what that cost, or
// ImageFailure::kCallFailed where the call and its error are all there is to say.
void SetImageCallFailure(ImageFailure lead, const char* call, uint32_t error, const char* path);
// Nothing failed.
void ClearImageFailure();
