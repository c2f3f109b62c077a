// A text of the end's words as the build's encoder stored it
// (tools/encode_texts.cpp, from messages/endtexts.txt): scrambled as the
// catalogue's texts are, by the offsets of messages/textgen.h drawn from their
// start for each text, and turned back by DecodeText (messages/decode.h).
#pragma once

#include <stdint.h>

template <unsigned N> struct StoredText {
    static_assert(N >= 1 && N <= 255, "a stored text holds 1 to 255 characters");
    uint8_t bytes[N];
};
