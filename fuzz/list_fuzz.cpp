// The list reader, read to its end with any line length, then again with lines
// passed over between those read, then the line the program picks from the
// same list for an index: each line read and each pass against the rules, then
// the text written and the index stored by a whole run.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "driver/ioresult.h"
#include "driver/rotate.h"
#include "driver/textfile.h"
#include "support/expected_run.h"
#include "support/rules.h"
#include "support/testmachine.h"

namespace {

std::string Text(const ShortStr& s) {
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

void OpenList(const std::string& list, TextFile* file) {
    FILE* f = fopen("ROTLINE.LST", "wb");
    Expect(f != nullptr && fwrite(list.data(), 1, list.size(), f) == list.size() && fclose(f) == 0,
           "cannot write the list");
    TestResetMachine();
    ShortStr name{};
    for (char c : std::string("ROTLINE.LST"))
        name.ch[name.len++] = static_cast<uint8_t>(c);
    *file = TextFile{};
    OpenTextFile(file, &name);
    Expect(IoOk(), "the list does not open");
}

void CheckReader(const std::string& list, uint8_t max) {
    InScratchDirectory here;
    TextFile file;
    OpenList(list, &file);
    std::vector<std::string> expected = rules::ListLines(list, max);
    size_t count = 0;
    while (!TextAtEnd(&file)) {
        Expect(count < expected.size(), "more lines read than the list holds");
        ShortStr line;
        ReadTextLine(&file, &line, max);
        Expect(IoOk(), "a line read failed");
        Expect(Text(line) == expected[count], "line " + std::to_string(count + 1) + " differs");
        Expect(IsSkippedLine(&line) == rules::IsSkipped(expected[count]),
               "line " + std::to_string(count + 1) + " skipped wrongly");
        count++;
    }
    Expect(count == expected.size(), "fewer lines read than the list holds");
    CloseTextFile(&file);
    Expect(IoOk(), "the list does not close");
}

// The list again, with passes over lines between the lines read, each pass
// allowed as many usable lines as `limits` gives in turn. A pass must stop
// before the first usable line beyond its allowance, at the first line start
// on a boundary of the build's blocks (a read there could fail, and is left to
// the end-of-data test; unless a CR ends the block before it: whether an LF
// follows is seen only in the next block; an LF there ends its line in its own
// block), or at the end of the data, having counted the usable lines before
// that; the line read after a pass that passed nothing is the one there.
void CheckPassingOver(const std::string& list, uint16_t limits) {
    InScratchDirectory here;
    TextFile file;
    OpenList(list, &file);
    std::vector<std::string> lines = rules::ListLines(list);
    std::vector<size_t> starts = rules::ListLineStarts(list);
    size_t count = 0; // lines behind the position
    uint32_t seed = limits;
    while (!TextAtEnd(&file)) {
        Expect(count < lines.size(), "more lines read than the list holds");
        seed = seed * 1103515245u + 12345u;
        uint16_t limit = static_cast<uint16_t>((seed >> 16) % 8 == 7 ? 32766 : (seed >> 16) % 4);
        auto endsBlock = [&](size_t n) {
            size_t at = starts[n];
            return n > count && at % kTextBlockSize == 0 && list[at - 1] != '\r';
        };
        size_t stop = count;
        int16_t usable = 0;
        while (stop < lines.size() && !endsBlock(stop)) {
            if (!rules::IsSkipped(lines[stop])) {
                if (usable == limit)
                    break;
                usable++;
            }
            stop++;
        }
        int16_t counted = 0;
        bool moved = PassOverTextLines(&file, limit, &counted);
        Expect(IoOk(), "a pass failed");
        Expect(moved == (stop > count),
               moved ? "a pass moved where it should not" : "a pass stopped where it should not");
        Expect(counted == usable, "a pass counted " + std::to_string(counted) +
                                      " usable lines of " + std::to_string(usable));
        count = stop;
        if (moved)
            continue;
        ShortStr line;
        ReadTextLine(&file, &line, rules::kLineMax);
        Expect(IoOk(), "a line read failed");
        Expect(Text(line) == lines[count], "line " + std::to_string(count + 1) + " differs");
        count++;
    }
    Expect(count == lines.size(), "fewer lines passed and read than the list holds");
    CloseTextFile(&file);
    Expect(IoOk(), "the list does not close");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    int index = input.ConsumeIntegralInRange<int>(1, 32766);
    uint8_t max = input.ConsumeBool() ? 60 : input.ConsumeIntegral<uint8_t>();
    uint16_t limits = input.ConsumeIntegral<uint16_t>();
    std::string list = input.ConsumeRemainingBytesAsString();
    CheckReader(list, max);
    CheckPassingOver(list, limits);

    ProgramSetup setup;
    setup.tail = std::to_string(index);
    setup.environment = {"RL=@"};
    setup.store = StoreBytes(512, 6331);
    setup.list = list;
    CheckWholeRun(setup, true, RunWholeProgram(setup));
    return 0;
}
