// Rows and messages made of catalogue texts joined by the separator literals.
#pragma once

#include "common/shortstr.h"
#include "messages/catalogue.h"

// dst := dst + the text of id, keeping the first 255 characters.
void AppendText(ShortStr* dst, MessageId id);
// The text of first, one blank, the text of second.
ShortStr JoinedTexts(MessageId first, MessageId second);
