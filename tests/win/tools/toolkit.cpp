/*
 * Takes a tool from process entry to exit without a C run-time. StartWindowsProgram splits the
 * process's command line into a static ToolArgs, hands that to the tool's ToolMain and ends the
 * process with the code it returns. The argument pointers lead into the static block ArgText, so
 * the split has to come before anything reads them. Output goes straight to the standard output
 * handle, so no buffer has to be flushed before the exit.
 */
#include "toolkit.h"

namespace {

// The longest command line Windows passes, split into this block.
wchar_t ArgText[32768];

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The C run-time's rules: blanks separate arguments outside quotes; 2n
// backslashes before a quote are n and the quote opens or closes, 2n + 1 are n
// and a literal quote; other backslashes stand for themselves.
void SplitArguments(const wchar_t* line, ToolArgs* args) {
    args->count = 0;
    // The program's name ends at the closing quote or the first blank; no escapes in it.
    if (*line == L'"') {
        line++;
        while (*line != 0 && *line != L'"')
            line++;
        if (*line == L'"')
            line++;
    } else {
        while (*line != 0 && !IsBlank(*line))
            line++;
    }
    wchar_t* out = ArgText;
    wchar_t* end = ArgText + sizeof ArgText / sizeof ArgText[0] - 1;
    while (true) {
        while (IsBlank(*line))
            line++;
        if (*line == 0 || args->count == kMaxToolArgs)
            return;
        args->arg[args->count++] = out;
        bool quoted = false;
        while (*line != 0 && (quoted || !IsBlank(*line)) && out < end) {
            int backslashes = 0;
            while (*line == L'\\') {
                backslashes++;
                line++;
            }
            // Three backslashes and a quote give one backslash and a literal quote; two and a
            // quote give one backslash, and the quote only switches quoting.
            if (*line == L'"') {
                for (int i = 0; i < backslashes / 2 && out < end; i++)
                    *out++ = L'\\';
                if (backslashes % 2 == 1)
                    *out++ = L'"';
                else
                    quoted = !quoted;
                line++;
            } else {
                for (int i = 0; i < backslashes && out < end; i++)
                    *out++ = L'\\';
                if (*line != 0 && (quoted || !IsBlank(*line)) && out < end)
                    *out++ = *line++;
            }
        }
        *out++ = 0;
    }
}

void PutBytes(const char* bytes, DWORD count) {
    DWORD done = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count, &done, nullptr);
}

} // namespace

void PutText(const char* text) {
    DWORD count = 0;
    while (text[count] != 0)
        count++;
    PutBytes(text, count);
}

void PutWide(const wchar_t* text) {
    static char bytes[4 * 32768];
    // With length -1 the count includes the terminating zero, which is not written; 1 therefore
    // means an empty text and 0 a failed conversion.
    int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    if (count > 1)
        PutBytes(bytes, static_cast<DWORD>(count - 1));
}

void PutHex(uint64_t value) {
    char digits[17];
    int at = 16;
    digits[at] = 0;
    // Digits fill the buffer backwards, lowest first; testing after the step makes 0 print as one
    // digit.
    do {
        digits[--at] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    PutText(digits + at);
}

bool SameText(const wchar_t* wide, const char* ascii) {
    while (*wide != 0 && *wide == static_cast<wchar_t>(*ascii)) {
        wide++;
        ascii++;
    }
    return *wide == 0 && *ascii == 0;
}

bool ParseNumber(const wchar_t* text, uint64_t* value) {
    uint64_t base = 10;
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        text += 2;
    }
    if (*text == 0)
        return false;
    uint64_t n = 0;
    for (; *text != 0; text++) {
        uint64_t digit;
        if (*text >= L'0' && *text <= L'9')
            digit = static_cast<uint64_t>(*text - L'0');
        else if (base == 16 && *text >= L'a' && *text <= L'f')
            digit = static_cast<uint64_t>(*text - L'a' + 10);
        else if (base == 16 && *text >= L'A' && *text <= L'F')
            digit = static_cast<uint64_t>(*text - L'A' + 10);
        else
            return false;
        // Tested before multiplying, so n cannot wrap: after 1844674407370955161 a digit 5 gives
        // UINT64_MAX and passes, a 6 is refused.
        if (digit >= base || n > (UINT64_MAX - digit) / base)
            return false;
        n = n * base + digit;
    }
    *value = n;
    return true;
}

extern "C" [[noreturn]] void StartWindowsProgram() {
    static ToolArgs args;
    SplitArguments(GetCommandLineW(), &args);
    ExitProcess(ToolMain(args));
}
