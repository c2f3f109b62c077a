#include "driver/listview.h"

#include "common/hiddentext.h"
#include "driver/ownoutput.h"
#include "driver/rotate.h"
#include "driver/run.h"
#include "driver/target.h"

static constexpr auto kUsableLine = Hide(" usable line");
static constexpr auto kStoredIndex = Hide(", stored index ");

static int32_t MarkedLine;

// The line as the run writes it: a control character never leaves a TAB in
// the text, so the text is the whole of the line's second field.
static void PutNumberedLine(int32_t number, const ShortStr* line) {
    PutOwnNumber(number);
    PutOwnChar('\t');
    ShortStr cleaned;
    StrAssign(&cleaned, line, kLineMax);
    CleanLine(&cleaned);
    PutOwnText(&cleaned);
    PutOwnLineEnd();
}

void ShowNextLine() {
    SelectRunLine(KeepSelectedLine);
    PutNumberedLine(RotationIndex, &SelectedLine);
    EndOwnOutput();
}

static int32_t ListUsableLine(int32_t number, const ShortStr* line) {
    PutOwnChar(number == MarkedLine ? '>' : ' ');
    PutNumberedLine(number, line);
    return number + 1;
}

void ShowUsableLines(int16_t stored) {
    // The line to mark is known only once the list is read as far as a run
    // reads it: where the index lies past the end, it is the first.
    SelectRunLine(KeepSelectedLine);
    MarkedLine = RotationIndex;
    int32_t count = VisitUsableLines(ListUsableLine);
    PutOwnNumber(count);
    PutOwnRevealed(kUsableLine.bytes, sizeof kUsableLine.bytes);
    if (count != 1)
        PutOwnChar('s');
    PutOwnRevealed(kStoredIndex.bytes, sizeof kStoredIndex.bytes);
    PutOwnNumber(stored);
    PutOwnLineEnd();
    EndOwnOutput();
}
