#include "driver/commandline.h"

#include "driver/listview.h"
#include "driver/ownoutput.h"
#include "driver/rotate.h"
#include "driver/run.h"
#include "driver/runend.h"
#include "driver/screens.h"
#include "messages/catalogue.h"
#include "platform/config.h"
#include "platform/machine.h"
#include "runtime/textstream.h"
#include "screen/direct.h"

static constexpr int32_t kLowestIndex = 1;
static constexpr int32_t kHighestIndex = 32766;
// Any magnitude above the highest index is refused; accumulating stops here so
// that no digit string, however long, can wrap back into range.
static constexpr int32_t kTooLarge = kHighestIndex + 1;

static int16_t DigitValue(uint8_t c, bool hex) {
    if (c >= '0' && c <= '9')
        return static_cast<int16_t>(c - '0');
    if (hex && c >= 'A' && c <= 'F')
        return static_cast<int16_t>(c - 'A' + 10);
    if (hex && c >= 'a' && c <= 'f')
        return static_cast<int16_t>(c - 'a' + 10);
    return -1;
}

bool ParseIndexArgument(const ShortStr* arg, int16_t* value) {
    uint8_t i = 0;
    bool negative = false;
    if (i < arg->len && (arg->ch[i] == '+' || arg->ch[i] == '-')) {
        negative = arg->ch[i] == '-';
        i++;
    }
    bool hex = false;
    if (i < arg->len && arg->ch[i] == '$') {
        hex = true;
        i++;
    }
    if (i == arg->len)
        return false;
    int32_t magnitude = 0;
    for (; i < arg->len; i++) {
        int16_t digit = DigitValue(arg->ch[i], hex);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > kTooLarge)
            magnitude = kTooLarge;
    }
    int32_t n = negative ? -magnitude : magnitude;
    if (n < kLowestIndex || n > kHighestIndex)
        return false;
    *value = static_cast<int16_t>(n);
    return true;
}

ShortStr TailWord(const ShortStr* tail, uint8_t* at) {
    ShortStr arg;
    StrClear(&arg);
    uint8_t i = *at;
    while (i < tail->len && tail->ch[i] <= ' ')
        i++;
    while (i < tail->len && tail->ch[i] > ' ') {
        StrAppendChar(&arg, tail->ch[i]);
        i++;
    }
    *at = i;
    return arg;
}

ShortStr FirstArgument(const ShortStr* tail) {
    uint8_t at = 0;
    return TailWord(tail, &at);
}

static ShortStr CommandTail() {
    uint16_t psp = PspSegment();
    ShortStr tail;
    tail.len = PeekByte(psp, 0x80);
    for (uint8_t i = 0; i < tail.len; i++)
        tail.ch[i] = PeekByte(psp, static_cast<uint16_t>(0x81 + i));
    return tail;
}

// The words that ask for help or the version, kept with their high bits
// flipped as the catalogue's texts are kept scrambled: no word of a text may
// be read out of the program. Kept in small letters: where options are taken in
// any case, the argument's letters are made small before it is compared.
struct HiddenWord {
    uint8_t length;
    uint8_t bytes[9];
};

static constexpr HiddenWord Hide(const char* word) {
    HiddenWord hidden{0, {}};
    for (; word[hidden.length] != 0; hidden.length++)
        hidden.bytes[hidden.length] = static_cast<uint8_t>(word[hidden.length] ^ 0x80);
    return hidden;
}

static constexpr HiddenWord kHelpWords[] = {Hide("--help"), Hide("-h")};
// Where options begin with "/" too.
static constexpr HiddenWord kSlashHelpWords[] = {Hide("/?"), Hide("/h"), Hide("-?"), Hide("/help")};
static constexpr HiddenWord kVersionWord = Hide("--version");
static constexpr HiddenWord kViewWords[] = {Hide("--next"), Hide("--list")};
static constexpr HiddenWord kSlashViewWords[] = {Hide("/n"), Hide("/l")};

static uint8_t OptionLetter(uint8_t c) {
    return kSlashOptions && c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c;
}

// The argument's bytes are flipped, not the word's: however the compiler folds
// the word in, it stays hidden in the program.
static bool IsWord(const ShortStr* arg, const HiddenWord* word) {
    if (arg->len != word->length)
        return false;
    for (uint8_t i = 0; i < word->length; i++)
        if ((OptionLetter(arg->ch[i]) ^ 0x80) != word->bytes[i])
            return false;
    return true;
}

template <unsigned N> static bool IsOneOf(const ShortStr* arg, const HiddenWord (&words)[N]) {
    for (unsigned i = 0; i < N; i++)
        if (IsWord(arg, &words[i]))
            return true;
    return false;
}

bool IsHelpRequest(const ShortStr* arg) {
    return IsOneOf(arg, kHelpWords) || (kSlashOptions && IsOneOf(arg, kSlashHelpWords));
}

bool IsVersionRequest(const ShortStr* arg) {
    return IsWord(arg, &kVersionWord);
}

ListView ViewRequested(const ShortStr* arg) {
    if (IsWord(arg, &kViewWords[0]) || (kSlashOptions && IsWord(arg, &kSlashViewWords[0])))
        return ListView::kNext;
    if (IsWord(arg, &kViewWords[1]) || (kSlashOptions && IsWord(arg, &kSlashViewWords[1])))
        return ListView::kList;
    return ListView::kNone;
}

// The title's first word and its last, the program's name and its version,
// on a line of their own; the screen is left as it was. A line that cannot be
// written all is an output that failed.
[[noreturn]] static void ShowVersion() {
    ShortStr title = MessageText(MsgProgramTitle);
    uint8_t nameEnd = 0;
    while (nameEnd < title.len && title.ch[nameEnd] != ' ')
        nameEnd++;
    uint8_t versionStart = title.len;
    while (versionStart > 0 && title.ch[versionStart - 1] != ' ')
        versionStart--;
    PutOwnBytes(title.ch, nameEnd);
    PutOwnChar(' ');
    PutOwnBytes(title.ch + versionStart, static_cast<uint8_t>(title.len - versionStart));
    PutOwnLineEnd();
    EndOwnOutput();
}

// A line of the machine's usage text, ended as the program's own lines are.
static void PutHelpLine(const uint8_t* line, uint16_t length) {
    PutOwnBytes(line, length);
    PutOwnLineEnd();
}

[[noreturn]] static void RefuseArgument(const ShortStr* arg) {
    NoteEnd(EndCause::kBadArgument, EndFile::kNone, nullptr);
    NoteEndName(arg);
    UsageScreen();
}

// The words after the view's own: at most an index, which the view then shows
// as that run would take it.
[[noreturn]] static void StartView(ListView view, const ShortStr* tail, uint8_t at) {
    int16_t stored = RotationIndex;
    ShortStr word = TailWord(tail, &at);
    if (word.len != 0) {
        if (!ParseIndexArgument(&word, &RotationIndex))
            RefuseArgument(&word);
        word = TailWord(tail, &at);
        if (word.len != 0)
            RefuseArgument(&word);
    }
    if (view == ListView::kNext)
        ShowNextLine();
    ShowUsableLines(stored);
}

void StartRun() {
    ShortStr tail = CommandTail();
    bool tooLong = tail.len > kCommandTailLongest;
    uint8_t at = 0;
    ShortStr arg = TailWord(&tail, &at);
    if (!tooLong && IsVersionRequest(&arg))
        ShowVersion();
    // A view leaves the screen as it is, unless it ends on one.
    ListView view = tooLong ? ListView::kNone : ViewRequested(&arg);
    if (view == ListView::kNone)
        PrepareRunScreen();
    UsableLineCount = 0;
    // An index no run stores (an image damaged or patched by hand) starts the
    // list over rather than end every run on the help screen.
    if (RotationIndex < kLowestIndex || RotationIndex > kHighestIndex)
        RotationIndex = kLowestIndex;
    // The first 126 characters of a longer tail could read as an index the
    // user never typed: such a tail is refused whole.
    if (tooLong) {
        NoteEnd(EndCause::kArgumentsTooLong, EndFile::kNone, nullptr);
        NoteEndFound(EndCause::kArgumentsTooLong, 0, kCommandTailLongest);
        UsageScreen();
    }
    if (view != ListView::kNone)
        StartView(view, &tail, at);
    if (IsHelpRequest(&arg)) {
        if (VisitMachineHelp(PutHelpLine))
            EndOwnOutput();
        HelpScreen();
    }
    if (arg.len == 0)
        return;
    int16_t index = 0;
    if (!ParseIndexArgument(&arg, &index))
        RefuseArgument(&arg);
    RotationIndex = index;
}
