// The list reader, read to its end with any line length, then the line the
// program picks from the same list for an index: each line read against the
// rules, then the text written and the index stored by a whole run.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "driver/ioresult.h"
#include "driver/rotate.h"
#include "driver/textfile.h"
#include "platform/posix/testhooks.h"
#include "support/expected_run.h"
#include "support/rules.h"

namespace {

std::string Text(const ShortStr& s) {
    return std::string(reinterpret_cast<const char*>(s.ch), s.len);
}

void CheckReader(const std::string& list, uint8_t max) {
    InScratchDirectory here;
    FILE* f = fopen("ROTLINE.LST", "wb");
    Expect(f != nullptr && fwrite(list.data(), 1, list.size(), f) == list.size() && fclose(f) == 0,
           "cannot write the list");
    TestResetMachine();
    ShortStr name{};
    for (char c : std::string("ROTLINE.LST"))
        name.ch[name.len++] = static_cast<uint8_t>(c);
    TextFile file{};
    OpenTextFile(&file, &name);
    Expect(IoOk(), "the list does not open");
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    int index = input.ConsumeIntegralInRange<int>(1, 32766);
    uint8_t max = input.ConsumeBool() ? 60 : input.ConsumeIntegral<uint8_t>();
    std::string list = input.ConsumeRemainingBytesAsString();
    CheckReader(list, max);

    ProgramSetup setup;
    setup.tail = std::to_string(index);
    setup.environment = {"RL=@"};
    setup.store = StoreBytes(512, 6331);
    setup.list = list;
    CheckWholeRun(setup, true, RunWholeProgram(setup));
    return 0;
}
