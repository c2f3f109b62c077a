#include "platform/pc/keptend.h"

namespace {

Refusal PendingRefusal;

bool Recorded;
RunEnd End;
bool EndFailed;
FileFailure EndFailure;

} // namespace

void BeginFileOperation() {
    HostTakeError();
    PendingRefusal = Refusal::kNone;
}

void NoteRefusal(Refusal refusal) {
    PendingRefusal = refusal;
}

Refusal TakeRefusal() {
    Refusal refusal = PendingRefusal;
    PendingRefusal = Refusal::kNone;
    return refusal;
}

void RecordRunEnd(const RunEnd* end) {
    End = *end;
    const FileFailure* failure = LastFileFailure();
    EndFailed = failure != nullptr;
    if (EndFailed)
        EndFailure = *failure;
    Recorded = true;
}

bool EndRecorded() {
    return Recorded;
}

const RunEnd& RecordedEnd() {
    return End;
}

const FileFailure* RecordedFailure() {
    return EndFailed ? &EndFailure : nullptr;
}
