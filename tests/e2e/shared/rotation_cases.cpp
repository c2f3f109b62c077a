// Which line a run takes for a given index, and which index it leaves for the
// next, run after run in one folder on every build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/catalogue_texts.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

std::string NumberedList(int count) {
    std::string list;
    list.reserve(static_cast<size_t>(count) * 8);
    for (int i = 1; i <= count; i++)
        list += "L" + std::to_string(i) + "\r\n";
    return list;
}

// Successive runs in one folder, the first with args, the rest without, each
// done and writing its line of written.
CrossScenario Walk(const std::string& name, int lines, const std::vector<std::string>& args,
                   const std::vector<std::string>& written) {
    CrossScenario s;
    s.name = name;
    s.list = NumberedList(lines);
    s.files["DATA\\STORE.DAT"] = MakeTargetRecord();
    s.args = args;
    for (size_t i = 0; i < written.size(); i++) {
        CrossExpect& e = i == 0 ? s.expect : s.then.emplace_back().expect;
        e.exitCode = 0;
        e.text = written[i];
    }
    return s;
}

} // namespace

CROSS_BUILD_CASES(Rotation, IndexAtBelowAndBeyondTheListLength) {
    RunCrossCases({
        Walk("the last line, then the first", 3, {"3"}, {"L3", "L1", "L2", "L3", "L1"}),
        Walk("beyond the end: line 1, then 2", 3, {"9"}, {"L1", "L2", "L3"}),
        Walk("a single line every time", 1, {"1"}, {"L1", "L1", "L1"}),
        Walk("32766 is the last index: 1 follows", 32766, {"32766"}, {"L32766", "L1", "L2"}),
        Walk("32766 in a longer list", 32800, {"32766"}, {"L32766", "L1"}),
        Walk("32765 is followed by 32766", 32800, {"32765"}, {"L32765", "L32766", "L1"}),
    });
}

CROSS_BUILD_CASES(Rotation, UsageAndFailureEndsStoreNothing) {
    // After a refused argument and after a list without a usable line, the next
    // run still starts from the index stored before.
    CrossScenario usage = Walk("usage ends", 3, {"3"}, {"L3"});
    usage.then = {
        {{"0"}, std::nullopt, {}, {}}, {{}, ";\r\n", {}, {}}, {{}, NumberedList(4), {}, {}}};
    usage.then[0].expect.exitCode = 2;
    usage.then[1].expect.exitCode = 2;
    usage.then[2].expect.exitCode = 0;
    usage.then[2].expect.text = "L4";
    // A run that ends on an error leaves the index: the next run tries the same line.
    CrossScenario failure = Walk("a failure", 3, {"1"}, {"L1"});
    failure.then.resize(2);
    failure.then[0].files["DATA\\STORE.DAT"] = MakeTargetRecord(511);
    failure.then[0].expect.exitCode = 1;
    failure.then[0].expect.screen = ErrorScreen(OldFormatMessage());
    failure.then[1].files["DATA\\STORE.DAT"] = MakeTargetRecord(512);
    failure.then[1].expect.exitCode = 0;
    failure.then[1].expect.text = "L2";
    RunCrossCases({usage, failure});
}

CROSS_BUILD_CASES(Rotation, AStoredIndexNoRunStoresStartsTheListOver) {
    // 0, -1, 32767 and -32768 as the image's two bytes.
    std::vector<CrossScenario> s;
    for (int16_t stored : {0, -1, 32767, -32768}) {
        s.push_back(Walk("stored " + std::to_string(stored), 5, {}, {"L1", "L2"}));
        s.back().index = stored;
    }
    RunCrossCases(s);
}
