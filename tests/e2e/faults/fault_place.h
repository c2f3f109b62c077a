// The place the fault, crash and stress tests run in: the shared run place with
// the list, the target and the program side by side (RL names the program's
// own directory), the target a record whose every byte the tests watch.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_place.h"
#include "support/target_record.h"

namespace rotline_faults {

inline constexpr size_t kTargetTail = 100; // bytes of a second record, never touched

// The path the program finds recorded for itself, and opens its own file by.
inline const char* const kProgramDosPath = "C:\\SELF.EXE";

inline const std::string kDoneRow = "New line stored by rotline version 1.0";

// A record of version 512 with an old text longer than any line written, then
// part of a second record.
inline std::string FaultTarget() {
    return MakeTargetRecord(512, "the old text of this slot, longer than any new one", 3) +
           MakeTargetRecord(512, "", 4).substr(0, kTargetTail);
}

class FaultPlace : public RunPlace {
  public:
    // at: as RunPlace takes it, a directory not there yet ("" for a scratch one).
    explicit FaultPlace(const std::string& list, const std::string& program = ROTLINE_BIN,
                        const std::string& at = "")
        : RunPlace(program, kSideBySide, at), target_(FaultTarget()) {
        WriteList(list);
        WriteTarget(target_);
    }
    const std::string& OriginalTarget() const {
        return target_;
    }

  private:
    std::string target_;
};

// Where the test build keeps its index, found once.
inline const IndexPlace& TestBuildIndex() {
    static IndexPlace index = FindIndexPlace(ROTLINE_BIN);
    return index;
}

// The file operations of one whole run over list, in a place of its own: the
// numbers a test then makes fail, kills or stops the run at.
inline std::vector<TracedOperation> TraceOfAWholeRun(const std::string& list,
                                                     const std::string& at = "") {
    FaultPlace reference(list, ROTLINE_BIN, at);
    RunResult run = reference.RunWith({{"ROTLINE_FAULT_TRACE", reference.TracePath()}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return reference.Trace();
}

// Whether target is original with one text of `texts` in its slot: outside the
// slot nothing changed, and each byte behind the text is the original's or that
// of a text written before.
inline bool HoldsOneOf(const std::string& original, const std::string& target,
                       const std::vector<std::string>& texts, std::string* why) {
    if (target.size() != original.size()) {
        *why = "length " + std::to_string(target.size());
        return false;
    }
    const size_t slotEnd = kSlotTextAt + kSlotCapacity;
    for (size_t i = 0; i < target.size(); i++)
        if ((i < kSlotLengthAt || i >= slotEnd) && target[i] != original[i]) {
            *why = "byte " + std::to_string(i) + " changed";
            return false;
        }
    if (target == original)
        return true;
    std::string text = SlotText(target);
    bool known = false;
    for (const std::string& t : texts)
        known = known || t == text;
    if (!known) {
        *why = "slot holds \"" + text + "\"";
        return false;
    }
    for (size_t i = text.size(); i < kSlotCapacity; i++) {
        char c = target[kSlotTextAt + i];
        bool left = c == original[kSlotTextAt + i];
        for (const std::string& t : texts)
            left = left || (i < t.size() && c == t[i]);
        if (!left) {
            *why = "slot character " + std::to_string(i) + " is no text's";
            return false;
        }
    }
    return true;
}

inline std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// `length` characters of the screen from the start of `row`, running on into
// the rows below as a long line does.
inline std::string ScreenText(const ScreenDump& screen, int row, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; i++) {
        size_t cell = static_cast<size_t>(row * screen.columns) + i;
        if (cell >= static_cast<size_t>(screen.columns * screen.rows))
            break;
        text += static_cast<char>(screen.cells[2 * cell]);
    }
    return text;
}

// Whether image is the original program with only its index changed, to a
// value in 1..32766; the index goes to *value.
inline bool IsProgramWithIndex(const std::string& original, const std::string& image,
                               const IndexPlace& index, uint16_t* value, std::string* why) {
    if (image.size() != original.size()) {
        *why = "size " + std::to_string(image.size()) + " instead of " +
               std::to_string(original.size());
        return false;
    }
    if (image.compare(0, 4,
                      "\x7f"
                      "ELF") != 0) {
        *why = "no ELF header";
        return false;
    }
    for (size_t i = 0; i < image.size(); i++)
        if (image[i] != original[i] && (i < index.offset || i > index.offset + 1)) {
            *why = "byte " + std::to_string(i) + " changed";
            return false;
        }
    *value = WordAt(image, index.offset);
    if (*value < 1 || *value > 32766) {
        *why = "index " + std::to_string(*value);
        return false;
    }
    return true;
}

} // namespace rotline_faults
