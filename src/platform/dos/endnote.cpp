// The line ROTLINE.EXE writes through DOS below its screen for an end the
// screen does not tell: the index not stored, or a text field that may be
// damaged. Standard error, which the command line does not redirect.

#include "platform/dos/endnote.h"

#include "driver/rotate.h"
#include "driver/screens.h"
#include "driver/target.h"
#include "messages/catalogue.h"
#include "platform/dos/filecalls.h"
#include "platform/dos/runtime.h"

namespace {

// Kept with their high bits flipped, as the catalogue's texts are kept
// scrambled: no words of them can be read out of the program.
template <unsigned N> struct HiddenText { char bytes[N - 1]; };

template <unsigned N> constexpr HiddenText<N> Hide(const char (&text)[N]) {
    HiddenText<N> hidden{};
    for (unsigned i = 0; i + 1 < N; i++)
        hidden.bytes[i] = static_cast<char>(text[i] ^ 0x80);
    return hidden;
}

constexpr auto kIndexNotStored =
    Hide("rotline: the line was written, but its position in the list could not be stored; "
         "the next run writes the same line again\r\n");
constexpr auto kFieldLead = Hide("rotline: the text field of ");
constexpr auto kFieldTail = Hide(" may be damaged\r\n");

__attribute__((noinline)) void PutBytes(const char* bytes, uint16_t length, bool hidden) {
    char text[128];
    while (length > 0) {
        uint16_t part = length < sizeof text ? length : sizeof text;
        for (uint16_t i = 0; i < part; i++)
            text[i] = static_cast<char>(hidden ? bytes[i] ^ 0x80 : bytes[i]);
        uint16_t written;
        Int21_40_Write(2, text, part, &written);
        bytes += part;
        length = static_cast<uint16_t>(length - part);
    }
}

// The length comes from the array's type, so no terminator is looked for in bytes that are still
// hidden.
template <unsigned N> void PutHidden(const HiddenText<N>& text) {
    PutBytes(text.bytes, sizeof text.bytes, true);
}

void WriteEndNote(uint8_t code) {
    if (code == kExitIndexNotStored && IndexStoreResult != 0) {
        PutHidden(kIndexNotStored);
    } else if (code == kExitFatal && TargetFieldDamaged) {
        PutHidden(kFieldLead);
        ShortStr name = MessageText(MsgTargetFileName);
        PutBytes(reinterpret_cast<const char*>(name.ch), name.len, false);
        PutHidden(kFieldTail);
    }
}

} // namespace

// Has to run before the program proper, since an end that comes earlier finds no note to call.
void UseRotlineEndNote() {
    DosEndNote = WriteEndNote;
}
