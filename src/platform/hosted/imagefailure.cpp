#include "platform/hosted/imagefailure.h"

#include "platform/pc/host.h"

static ImageFailure FailureReason = ImageFailure::kNone;
static uint32_t FailureError = 0;
static const char* FailureCall = "";
static const char* FailurePath = "";

void SetImageFailure(ImageFailure reason, const char* path) {
    FailureReason = reason;
    // The error of the system call that failed, where one did.
    FailureError = HostTakeError();
    FailureCall = "";
    FailurePath = path;
}

void SetImageCallFailure(ImageFailure lead, const char* call, uint32_t error, const char* path) {
    SetImageFailure(lead, path);
    FailureCall = call;
    FailureError = error;
}

void ClearImageFailure() {
    SetImageFailure(ImageFailure::kNone, "");
    FailureError = 0;
}

ImageFailure HostImageFailureReason() {
    return FailureReason;
}

uint32_t HostImageFailureError() {
    return FailureError;
}

const char* HostImageFailureCall() {
    return FailureCall;
}

const char* HostImageFailurePath() {
    return FailurePath;
}
