/*
 * A refusal noted during an operation waits until a nonzero result moves it into Last;
 * RecordRunEnd then copies Last, so later failures leave the recorded one unchanged.
 */
#include "platform/pc/endrecord.h"

namespace {

FileFailure Last;
Refusal PendingRefusal;

bool Recorded;
RunEnd End;
FileFailure EndFailure;

} // namespace

void BeginFileOperation() {
    HostTakeError();
    PendingRefusal = Refusal::kNone;
}

uint16_t EndFileOperation(uint16_t result) {
    // Success leaves Last alone, so an earlier failure outlives later operations that work.
    if (result == 0)
        return 0;
    Last.dosResult = result;
    Last.hostError = HostTakeError();
    Last.refusal = PendingRefusal;
    return result;
}

void NoteRefusal(Refusal refusal) {
    PendingRefusal = refusal;
}

void RecordRunEnd(const RunEnd* end) {
    End = *end;
    EndFailure = Last;
    Recorded = true;
}

bool EndRecorded() {
    return Recorded;
}

const RunEnd& RecordedEnd() {
    return End;
}

const FileFailure& RecordedFailure() {
    return EndFailure;
}
