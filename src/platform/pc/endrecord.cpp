#include "platform/pc/endrecord.h"

namespace {

FileFailure Current;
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
    if (result == 0)
        return 0;
    Current.dosResult = result;
    Current.hostError = HostTakeError();
    Current.refusal = PendingRefusal;
    Last = Current;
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
