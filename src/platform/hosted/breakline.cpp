#include "platform/hosted/breakline.h"

#include "platform/hosted/endline.h"
#include "platform/hosted/output.h"
#include "platform/pc/host.h"

namespace {

// The catalogue's texts are kept scrambled in the program; so are these,
// each with its high bits flipped.
template <unsigned N> struct HiddenText { char bytes[N - 1]; };

template <unsigned N> constexpr HiddenText<N> Hide(const char (&text)[N]) {
    HiddenText<N> hidden{};
    for (unsigned i = 0; i + 1 < N; i++)
        hidden.bytes[i] = static_cast<char>(text[i] ^ 0x80);
    return hidden;
}

template <unsigned N> void PutHidden(TextSink* out, const HiddenText<N>& text) {
    for (char c : text.bytes)
        PutChar(out, static_cast<char>(c ^ 0x80));
}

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
    if (HostImageFailureReason() != kImageNoFailure) {
        PutText(&out, indexStored ? ", but " : ": ");
        PutImageFailureReason(&out, 0);
    }
    if (!indexStored)
        PutHidden(&out, kSameLineNext);
    PutChar(&out, '\n');
    FlushText(&out);
}
