/*
 * Works out from the rules alone what a whole run should leave behind, and compares that with what
 * it did leave. Predict turns a setup into an exit code, target file and stored index, and
 * CheckWholeRun holds a ProgramOutcome against them, stopping at the first difference. The
 * environment choices and target bytes that the fuzz entries put into a setup are made here too.
 * The caller passes on whether the environment finds the target, since Predict does not read the
 * entries itself.
 */
#include "support/expected_run.h"

#include <stdio.h>

#include <optional>

#include "support/rules.h"
#include "support/target_record.h"

namespace {

// In Predict, a missing list or an unusable target is fatal, while a bad argument or a list
// without usable lines is a usage error.
constexpr int kExitDone = 0, kExitFatal = 1, kExitUsage = 2;

// The backslash is escaped as well, so a printed \x0A can only mean a line feed byte. The unsigned
// loop variable keeps bytes from 0x80 up at two hex digits.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

struct Expected {
    int exitCode;
    std::string store;   // the target file afterwards
    int16_t storedIndex; // the index in the executable afterwards
};

// The order of the checks decides the exit code when several things are wrong: a refused argument
// with no list gives 2, not 1. Each return before the last leaves the target and the index as they
// were.
Expected Predict(const ProgramSetup& setup, bool findsTarget) {
    Expected unchanged{kExitFatal, setup.store, setup.storedIndex};
    // RunWholeProgram drops zero bytes in the same way, so the length is judged on the tail the
    // program really gets.
    std::string tail;
    for (char c : setup.tail)
        if (c != '\0')
            tail.push_back(c);
    // A tail longer than DOS keeps is refused whole, never cut.
    if (tail.size() > 126)
        return {kExitUsage, setup.store, setup.storedIndex};

    // An index no run stores starts the list over.
    int index = setup.storedIndex >= 1 && setup.storedIndex <= 32766 ? setup.storedIndex : 1;
    std::string argument = rules::FirstArgument(tail);
    if (argument == "--help" || argument == "-h" || argument == "--version")
        return {kExitDone, setup.store, setup.storedIndex};
    // A view of the list writes nothing; it fails where a run's reading of the
    // list fails.
    if (argument == "--next" || argument == "--list") {
        // The option counts as a word, so one index may follow it: "--next 5 6" has three words
        // and is refused.
        std::vector<std::string> words = rules::Arguments(tail);
        if (words.size() > 2 || (words.size() == 2 && !rules::ParseIndex(words[1])))
            return {kExitUsage, setup.store, setup.storedIndex};
        if (!setup.haveList)
            return unchanged;
        if (rules::UsableLines(setup.list).empty())
            return {kExitUsage, setup.store, setup.storedIndex};
        return {kExitDone, setup.store, setup.storedIndex};
    }
    if (!argument.empty()) {
        std::optional<int> parsed = rules::ParseIndex(argument);
        if (!parsed)
            return {kExitUsage, setup.store, setup.storedIndex};
        index = *parsed;
    }
    if (!setup.haveList)
        return unchanged;
    std::vector<std::string> usable = rules::UsableLines(setup.list);
    // Only an argument can make the index zero or negative here, as the stored one was already
    // brought into range. The test comes after the one for the list, so a missing list wins.
    if (index <= 0 || usable.empty())
        return {kExitUsage, setup.store, setup.storedIndex};
    if (!findsTarget || !setup.haveStore || setup.store.size() < kRecordSize)
        return unchanged;
    // Low byte first: bytes 00 02 give 512. The casts to uint8_t keep a byte above 0x7F from
    // turning negative.
    unsigned version = static_cast<uint8_t>(setup.store[0]) |
                       static_cast<unsigned>(static_cast<uint8_t>(setup.store[1])) << 8;
    if (version < 512)
        return unchanged;

    // With three usable lines, index 4 takes the first line, and 2 is stored for the next run.
    if (index > static_cast<int>(usable.size()))
        index = 1;
    std::string line = rules::Clean(usable[index - 1]);
    std::string store = WithSlotText(setup.store, line);
    // 32766 is the highest index stored; after it comes 1. The end of the list plays no part here,
    // as the next run deals with an index beyond it.
    int next = index + 1 == 32767 ? 1 : index + 1;
    return {kExitDone, store, static_cast<int16_t>(next)};
}

} // namespace

// Of two RL entries the first decides, even when it is empty. The name must match exactly, case
// included, and a closing slash or backslash does no harm. The list is built once, so references
// to it stay valid.
const std::vector<EnvironmentChoice>& EnvironmentChoices() {
    static const std::vector<EnvironmentChoice> choices = {
        {{"RL=@"}, true},
        {{"PATH=/usr/bin:/bin", "RL=@", "HOME=/root"}, true},
        {{"RL=@/"}, true},
        {{"RL=@\\"}, true},
        {{"RL=@", "RL=/nowhere"}, true},
        {{}, false},
        {{"RL="}, false},
        {{"RL=", "RL=@"}, false},
        {{"rl=@"}, false},
        {{"RLX=@"}, false},
        {{"XRL=@"}, false},
        {{"RL=@/missing"}, false},
        {{"RL=@/STORE.DAT"}, false},
    };
    return choices;
}

// Whole records are joined, each with the next seed, until there are enough bytes, then cut to
// size. Size 0 never enters the loop and gives an empty file.
std::string StoreBytes(uint16_t version, size_t size) {
    std::string store;
    for (uint8_t seed = 5; store.size() < size; seed++)
        store += MakeTargetRecord(version, "", seed);
    return store.substr(0, size);
}

void CheckWholeRun(const ProgramSetup& setup, bool findsTarget, const ProgramOutcome& outcome) {
    Expected expected = Predict(setup, findsTarget);
    // Only the first 300 bytes of the list are quoted, to keep a report readable.
    std::string context = "tail \"" + Printable(setup.tail) + "\", stored index " +
                          std::to_string(setup.storedIndex) + ", list \"" +
                          Printable(setup.list.substr(0, 300)) + "\"";
    Expect(outcome.exitCode == expected.exitCode,
           "exit code " + std::to_string(outcome.exitCode) + ", expected " +
               std::to_string(expected.exitCode) + "; " + context);
    Expect(outcome.haveStore == setup.haveStore, "the target file appeared or vanished");
    // The whole file is compared, but the report shows just the text field, a length byte and the
    // bytes after it. Both texts can therefore look alike when some other byte differs. The size
    // tests cover files that end before the field.
    if (setup.haveStore && outcome.store != expected.store) {
        std::string got =
            outcome.store.size() > kSlotLengthAt
                ? outcome.store.substr(kSlotLengthAt + 1,
                                       static_cast<uint8_t>(outcome.store[kSlotLengthAt]))
                : "";
        std::string want =
            expected.store.size() > kSlotLengthAt
                ? expected.store.substr(kSlotLengthAt + 1,
                                        static_cast<uint8_t>(expected.store[kSlotLengthAt]))
                : "";
        Mismatch("target file differs: text field \"" + Printable(got) + "\", expected \"" +
                 Printable(want) + "\"; " + context);
    }
    Expect(outcome.storedIndex == expected.storedIndex,
           "stored index " + std::to_string(outcome.storedIndex) + ", expected " +
               std::to_string(expected.storedIndex) + "; " + context);
    Expect(outcome.imageIntact, "the executable's other bytes changed; " + context);
    // The message is built even when the check holds, so the first name may be taken only if there
    // is one.
    Expect(outcome.strayFiles.empty(),
           "left in the scratch directory: " +
               (outcome.strayFiles.empty() ? std::string() : outcome.strayFiles[0]));
}
