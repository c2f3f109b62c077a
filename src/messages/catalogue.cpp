#include "messages/catalogue.h"

#include "common/checks.h"
#include "messages/decode.h"
#include "messages/lengths.h"

// The scrambled texts, one after another, as the build's encoder wrote them:
// kStoredTexts[].
#include "stored_texts.inc"

namespace {

#define ROTLINE_LENGTH(name, length) length,
constexpr uint8_t kTextLength[kMessageCount] = {ROTLINE_MESSAGE_TABLE(ROTLINE_LENGTH)};
#undef ROTLINE_LENGTH

#define ROTLINE_ID(name, length) name,
constexpr MessageId kTableOrder[kMessageCount] = {ROTLINE_MESSAGE_TABLE(ROTLINE_ID)};
#undef ROTLINE_ID

constexpr bool TableMatchesIds() {
    for (uint8_t i = 0; i < kMessageCount; i++)
        if (kTableOrder[i] != i)
            return false;
    return true;
}
static_assert(TableMatchesIds(), "the length table must list every MessageId in order");

struct TextStarts {
    uint16_t at[kMessageCount];
    uint16_t total;
};

constexpr TextStarts CountTextStarts() {
    TextStarts starts{};
    for (uint8_t i = 0; i < kMessageCount; i++) {
        starts.at[i] = starts.total;
        starts.total = static_cast<uint16_t>(starts.total + kTextLength[i]);
    }
    return starts;
}
constexpr TextStarts kTextStart = CountTextStarts();
static_assert(sizeof(kStoredTexts) == kTextStart.total, "the store does not match the lengths");

} // namespace

// The working buffer is the result's own characters, so the plain text exists
// nowhere but in the string handed out.
ShortStr MessageText(MessageId id) {
    if (id >= kMessageCount)
        RunError(kRangeError);
    uint8_t length = kTextLength[id];
    const uint8_t* stored = kStoredTexts + kTextStart.at[id];
    ShortStr text;
    for (uint8_t i = 0; i < length; i++)
        text.ch[i] = stored[i];
    DecodeText(text.ch, length);
    text.len = length;
    return text;
}
