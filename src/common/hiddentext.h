// Texts kept with their high bits flipped, as the catalogue's texts are kept
// scrambled: written out plain, the words of the program's own lines would be
// words of those texts that anyone could read out of the program. Each is
// flipped back byte by byte as it is written.
#pragma once

template <unsigned N> struct HiddenText { char bytes[N - 1]; };

template <unsigned N> constexpr HiddenText<N> Hide(const char (&text)[N]) {
    HiddenText<N> hidden{};
    for (unsigned i = 0; i + 1 < N; i++)
        hidden.bytes[i] = static_cast<char>(text[i] ^ 0x80);
    return hidden;
}

constexpr char Revealed(char hidden) {
    return static_cast<char>(hidden ^ 0x80);
}
