// One directory in which rotline runs as it would for a user: the list, the
// target file and a copy of the program side by side, the directory named by
// RL and current for every run. Traces and screen dumps go beside it, so that
// the directory itself holds nothing but what the program left there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/scratch.h"
#include "support/screendump.h"

namespace rotline_faults {

inline constexpr size_t kRecordSize = 6331;
inline constexpr size_t kSlotLengthAt = 1297;
inline constexpr size_t kSlotMax = 60;
inline constexpr size_t kTargetTail = 100; // bytes of a second record, never touched

inline const char* const kListName = "ROTLINE.LST";
inline const char* const kTargetName = "STORE.DAT";
inline const char* const kExeName = "rotline";
// The path the program finds recorded for itself, and opens its own file by.
inline const char* const kProgramDosPath = "C:\\SELF.EXE";

inline const std::string kDoneRow = "New line stored by rotline version 1.0";

// A record of version 512 whose other bytes all differ from their neighbours,
// with an old text longer than any line written, then part of a second record.
inline std::string OriginalTarget() {
    std::string bytes(kRecordSize + kTargetTail, '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    bytes[0] = 0x00;
    bytes[1] = 0x02;
    std::string old = "the old text of this slot, longer than any new one";
    bytes[kSlotLengthAt] = static_cast<char>(old.size());
    bytes.replace(kSlotLengthAt + 1, old.size(), old);
    return bytes;
}

// The target as a run that wrote `text` leaves it: only the length byte and
// the first characters of the slot change.
inline std::string TargetWith(const std::string& original, const std::string& text) {
    std::string bytes = original;
    bytes[kSlotLengthAt] = static_cast<char>(text.size());
    bytes.replace(kSlotLengthAt + 1, text.size(), text);
    return bytes;
}

inline std::string TextSlot(const std::string& target) {
    if (target.size() < kRecordSize)
        return "<short file>";
    size_t length = static_cast<uint8_t>(target[kSlotLengthAt]);
    if (length > kSlotMax)
        return "<length " + std::to_string(length) + ">";
    return target.substr(kSlotLengthAt + 1, length);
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
    const size_t slotEnd = kSlotLengthAt + 1 + kSlotMax;
    for (size_t i = 0; i < target.size(); i++)
        if ((i < kSlotLengthAt || i >= slotEnd) && target[i] != original[i]) {
            *why = "byte " + std::to_string(i) + " changed";
            return false;
        }
    if (target == original)
        return true;
    std::string text = TextSlot(target);
    bool known = false;
    for (const std::string& t : texts)
        known = known || t == text;
    if (!known) {
        *why = "slot holds \"" + text + "\"";
        return false;
    }
    for (size_t i = text.size(); i < kSlotMax; i++) {
        char c = target[kSlotLengthAt + 1 + i];
        bool left = c == original[kSlotLengthAt + 1 + i];
        for (const std::string& t : texts)
            left = left || (i < t.size() && c == t[i]);
        if (!left) {
            *why = "slot character " + std::to_string(i) + " is no text's";
            return false;
        }
    }
    return true;
}

inline std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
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

// Where a copy of the built program keeps its index, learnt once from a run
// that stores it: the two bytes in which the program before and after differ.
struct IndexPlace {
    size_t offset = 0;
    bool found = false;
};

class RunPlace {
  public:
    explicit RunPlace(const std::string& list, const std::string& program = ROTLINE_BIN)
        : list_(list), target_(OriginalTarget()) {
        std::filesystem::create_directory(dir());
        WriteWholeFile(file(kListName), list_);
        WriteWholeFile(file(kTargetName), target_);
        CopyFile(program, exe());
        chmod(exe().c_str(), 0755);
        program_ = ReadWholeFile(exe());
    }

    std::string dir() const {
        return scratch_.file("run");
    }
    std::string file(const std::string& name) const {
        return dir() + "/" + name;
    }
    std::string exe() const {
        return file(kExeName);
    }
    std::string outside(const std::string& name) const {
        return scratch_.file(name);
    }
    const std::string& originalTarget() const {
        return target_;
    }
    const std::string& originalProgram() const {
        return program_;
    }
    std::string target() const {
        return ReadWholeFile(file(kTargetName));
    }
    std::string program() const {
        return ReadWholeFile(exe());
    }

    // The environment of a run: RL, a screen dump beside the directory, and extra.
    std::map<std::string, std::string>
    Environment(const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> env = {{"RL", dir()},
                                                  {"ROTLINE_SCREEN_DUMP", outside("screen")}};
        for (auto& [name, value] : extra)
            env[name] = value;
        return env;
    }

    RunResult Run(const std::map<std::string, std::string>& extra = {},
                  const std::vector<std::string>& args = {}) const {
        unlink(outside("screen").c_str());
        RunOptions options;
        options.cwd = dir();
        options.args = args;
        options.env = Environment(extra);
        return RunProgram(exe(), options);
    }

    // The screen of the last run; empty (no rows) when it left none.
    ScreenDump Screen() const {
        if (!FileExists(outside("screen")))
            return ScreenDump{};
        return ParseScreenDump(ReadWholeFile(outside("screen")));
    }

  private:
    ScratchDir scratch_;
    std::string list_;
    std::string target_;
    std::string program_;
};

inline uint16_t WordAt(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}

// The built program's index place: a run with index 255 stores 256, which
// changes both bytes of the index and nothing else.
inline IndexPlace FindIndexPlace(const std::string& program = ROTLINE_BIN) {
    std::string list = "; a list for finding the index\r\n";
    for (int i = 1; i <= 300; i++)
        list += "line " + std::to_string(i) + "\r\n";
    RunPlace place(list, program);
    RunResult run = place.Run({}, {"255"});
    IndexPlace index;
    std::string before = place.originalProgram(), after = place.program();
    if (run.exitCode != 0 || before.size() != after.size()) {
        ADD_FAILURE() << "the index run ended with " << run.exitCode << "\n" << run.out;
        return index;
    }
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); i++)
        if (before[i] != after[i])
            changed.push_back(i);
    if (changed.size() != 2 || changed[1] != changed[0] + 1 || WordAt(after, changed[0]) != 256) {
        ADD_FAILURE() << "the index run changed " << changed.size() << " bytes";
        return index;
    }
    index.offset = changed[0];
    index.found = true;
    return index;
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

// A program started and left running, its output thrown away.
inline pid_t StartProgram(const std::string& program, const std::string& cwd,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& args = {}) {
    RunOptions options;
    options.cwd = cwd;
    options.env = env;
    options.args = args;
    return ::StartProgram(program, options);
}

using ::WaitForProgram;

} // namespace rotline_faults
