#include "platform/hosted/breakline.h"

#include "platform/hosted/endline.h"
#include "platform/hosted/output.h"
#include "platform/pc/host.h"

namespace {

constexpr auto kBrokenOff =
    Hide("broken off after the line was written; its position in the list ");
constexpr auto kWasStored = Hide("was stored in ");
constexpr auto kNotStored = Hide("could not be stored in ");
constexpr auto kSameLineNext = Hide("; the next run writes the same line again");

} // namespace

void ReportBreakAfterLine(bool indexStored, const char* path) {
    OutputSink sink;
    TextSink out;
    StartOutputSink(&sink, &out, HostStandardFile(2));
    PutProgramName(&out);
    PutHidden(&out, kBrokenOff);
    if (indexStored)
        PutHidden(&out, kWasStored);
    else
        PutHidden(&out, kNotStored);
    PutText(&out, path);
    if (HostImageFailureReason() != ImageFailure::kNone) {
        PutText(&out, indexStored ? ", but " : ": ");
        PutImageFailureReason(&out, 0);
    }
    if (!indexStored)
        PutHidden(&out, kSameLineNext);
    PutChar(&out, '\n');
    FlushText(&out);
}
