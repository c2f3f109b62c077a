// The whole program on an arbitrary list, command tail, environment, target
// file, stored index and terminal size: exit code, target file, stored index,
// executable and scratch directory are checked against the rules.
#include <fuzzer/FuzzedDataProvider.h>

#include "support/expected_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    ProgramSetup setup;
    // Four kinds of tail: none, a small number near the size of a short list, a number that may
    // lie well outside 16 bits, and arbitrary bytes.
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        break;
    case 1:
        setup.tail = std::to_string(input.ConsumeIntegralInRange<int>(-3, 40));
        break;
    case 2:
        setup.tail = std::to_string(input.ConsumeIntegralInRange<long>(-70000, 70000));
        break;
    default:
        // Up to 140 bytes, so that tails on both sides of the 126-byte limit in Predict turn up.
        setup.tail = input.ConsumeRandomLengthString(140);
    }
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        setup.storedIndex = 2;
        break;
    case 1:
        setup.storedIndex = input.ConsumeIntegralInRange<int16_t>(1, 40);
        break;
    default:
        // Zero and negative values are wanted here: Predict expects the list to start over for
        // them.
        setup.storedIndex = input.ConsumeIntegral<int16_t>();
    }
    const auto& choices = EnvironmentChoices();
    const EnvironmentChoice& environment =
        choices[input.ConsumeIntegralInRange<size_t>(0, choices.size() - 1)];
    setup.environment = environment.entries;

    // 512 is the lowest version Predict lets through, so its neighbours are picked often. Half the
    // runs take any 16-bit value instead.
    static const uint16_t kVersions[] = {512, 513, 0xFFFF, 511, 0, 0x1FF};
    uint16_t version = input.ConsumeBool() ? kVersions[input.ConsumeIntegralInRange<size_t>(0, 5)]
                                           : input.ConsumeIntegral<uint16_t>();
    // The repeated size makes the plain case more frequent; the others are one byte off, double,
    // empty, or just the two version bytes.
    static const size_t kSizes[] = {6331, 6331, 6331, 6330, 6332, 12662, 0, 2};
    setup.store = StoreBytes(version, kSizes[input.ConsumeIntegralInRange<size_t>(0, 7)]);
    setup.haveStore = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    setup.haveList = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    if (input.ConsumeBool()) {
        setup.terminalColumns = input.ConsumeIntegralInRange<unsigned>(0, 300);
        setup.terminalRows = input.ConsumeIntegralInRange<unsigned>(0, 300);
    }
    // Must stay the last draw, as it uses up the input.
    setup.list = input.ConsumeRemainingBytesAsString();

    ProgramOutcome outcome = RunWholeProgram(setup);
    CheckWholeRun(setup, environment.findsTarget, outcome);
    return 0;
}
