/*
 * Fetches catalogue texts by id and joins them in a local string returned by value.
 */
#include "driver/joinedtext.h"

void AppendText(ShortStr* dst, MessageId id) {
    ShortStr text = MessageText(id);
    StrAppend(dst, &text);
}

ShortStr JoinedTexts(MessageId first, MessageId second) {
    ShortStr joined = MessageText(first);
    StrAppendLiteral(&joined, " ");
    AppendText(&joined, second);
    return joined;
}
