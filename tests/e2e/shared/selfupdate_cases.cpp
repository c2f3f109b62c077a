// The program's own file on every hosted build, when it cannot be rewritten.
#include <gtest/gtest.h>

#include <string>

#include "e2e/catalogue_texts.h"
#include "support/cross_scenario.h"
#include "support/target_record.h"

CROSS_BUILD_CASES(SelfUpdate, AReadOnlyProgramWritesItsLineAndEndsWith3) {
    // The line is written, the program left as it was, exit code 3, every time.
    CrossScenario s;
    s.name = "a program without write bits, run twice";
    s.list = "; numbered lines\r\nL1\r\nL2\r\nL3\r\n";
    s.files["DATA\\STORE.DAT"] = MakeTargetRecord();
    s.programReadOnly = true;
    s.notOnDos = "DOS's read-only program is a case of the DOS tests (tests/dos/rotation_test.cpp)";
    CrossExpect notStored;
    notStored.exitCode = 3;
    notStored.text = "L2";
    notStored.programUnchanged = true;
    notStored.outputHas = {"rotline: the line was written"};
    notStored.folderHolds = {kListFileName, "DATA", "DATA\\STORE.DAT"};
    s.expect = notStored;
    s.then.push_back({{}, std::nullopt, {}, notStored});
    RunCrossCases({s});
}
