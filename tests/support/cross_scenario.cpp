/*
 * Lays out declared scenarios in a folder, runs a build's program there and checks how each run
 * ended. RunCrossCases hands the scenarios to the linked runner, checks the returned ends against
 * their expectations and, where two builds ran comparably, against each other. RunScenarioInPlace
 * takes each end as a snapshot of files, screen, output and stored index before the next run
 * touches the folder. Runs share that folder, so one starts from what the last left plus the files
 * it rewrites. Declared paths are in DOS form and become host paths where files are written or
 * looked up.
 */
#include "support/cross_scenario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "support/bytes.h"
#include "support/golden.h"
#include "support/run_place.h"
#include "support/scratch.h"
#include "support/target_record.h"

namespace fs = std::filesystem;

namespace {

// Swaps separators and leaves the case alone: "DATA\STORE.DAT" becomes "DATA/STORE.DAT", the form
// of the keys ReadFolder makes.
std::string HostPath(std::string dosPath) {
    for (char& c : dosPath)
        if (c == '\\')
            c = '/';
    return dosPath;
}

// The first bytes of a file as a message can show them.
std::string Describe(const std::string& bytes) {
    std::ostringstream s;
    // The bytes are taken as unsigned char so that int(c) stays within 0..255; a negative char
    // would print as a long run of f digits. The width holds for one output, so it is set again
    // for each byte: CR LF shows as \x0d\x0a.
    for (unsigned char c : bytes.substr(0, 80))
        if (c >= 0x20 && c < 0x7F)
            s << c;
        else
            s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return s.str();
}

// Where one string is the start of the other this is the shorter length, and for equal strings
// their full length.
size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        at++;
    return at;
}

std::string Permissions(fs::perms perms) {
    std::ostringstream s;
    s << std::oct << static_cast<unsigned>(perms);
    return s.str();
}

// Capitals only, so a place written with small hexadecimal digits does not match kShape.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The place a run-time error names, H a hexadecimal digit.
const std::string kShape = "at HHHH:HHHH.";

// at must not be past the end of text, or the unsigned subtraction wraps round. "at 0A1F:00C4." is
// a match: 13 characters, digits where kShape has H and the rest letter for letter.
bool IsCodePlace(const std::string& text, size_t at) {
    if (text.size() - at < kShape.size())
        return false;
    for (size_t i = 0; i < kShape.size(); i++)
        if (kShape[i] == 'H' ? !IsHexDigit(text[at + i]) : kShape[i] != text[at + i])
            return false;
    return true;
}

// Output as both builds say it: the run-time error's place in the code is each
// build's own, and so are the words of the line on standard error (paths as
// each system spells them, each system's reasons), which the error line tests
// check for each build, and the separator in the screen's path (below). That
// the line comes, and where, is the same.
std::string Comparable(const std::string& out) {
    static const std::string kLine = "rotline: ", kRuntime = "Runtime error";
    std::string text;
    for (size_t at = 0; at < out.size();) {
        // Tested before the error line, at every offset reached, so a run-time error keeps its
        // words and loses just its address.
        if (IsCodePlace(out, at)) {
            text += "at <place>.";
            at += kShape.size();
        } else if (out.compare(at, kLine.size(), kLine) == 0 &&
                   out.compare(at + kLine.size(), kRuntime.size(), kRuntime) != 0) {
            text += kLine + "<its words>";
            // Stops on the line feed, not after it, so the line's end is still copied and
            // compared. Without a line feed, find gives npos, and min turns that into the end of
            // the output.
            at = std::min(out.find('\n', at), out.size());
        } else {
            // The screen's separators, as on the screen.
            text += out[at] == '/' ? '\\' : out[at];
            at++;
        }
    }
    return text;
}

// The screen with every "/" a "\": each build joins RL's directory and the
// target's name with its system's own separator, DOS and Windows "\", Linux
// "/", which is the one difference between the builds' screens by design.
ScreenDump WithDosSeparators(ScreenDump screen) {
    // Cells are pairs of character and attribute. The step of 2 keeps to the characters, so an
    // attribute that happens to equal the code of "/" is not altered.
    for (size_t at = 0; at < screen.cells.size(); at += 2)
        if (screen.cells[at] == '/')
            screen.cells[at] = '\\';
    return screen;
}

void ExpectSameScreen(const BuildEnd& a, const BuildEnd& b) {
    // Two builds that both left no screen count as alike; the return below then keeps the empty
    // optionals from being read.
    EXPECT_EQ(a.screen.has_value(), b.screen.has_value()) << "a screen from one build only";
    if (!a.screen || !b.screen)
        return;
    const ScreenDump x = WithDosSeparators(*a.screen), y = WithDosSeparators(*b.screen);
    EXPECT_EQ(x.columns, y.columns);
    EXPECT_EQ(x.rows, y.rows);
    EXPECT_EQ(x.segment, y.segment);
    EXPECT_EQ(x.cursorColumn, y.cursorColumn);
    EXPECT_EQ(x.cursorRow, y.cursorRow);
    // The cell by cell search needs equal dimensions, since it reads both screens at the same
    // column and row. With other dimensions the cells are compared as a whole instead.
    if (x.cells == y.cells || x.columns != y.columns || x.rows != y.rows) {
        EXPECT_TRUE(x.cells == y.cells);
        return;
    }
    for (int row = 0; row < x.rows; row++)
        for (int column = 0; column < x.columns; column++)
            if (x.Char(column, row) != y.Char(column, row) ||
                x.Attr(column, row) != y.Attr(column, row)) {
                ADD_FAILURE() << "first differing cell (" << column << ", " << row
                              << "): " << a.build << " row \"" << x.Row(row) << "\", " << b.build
                              << " row \"" << y.Row(row) << "\"";
                // One cell is enough: a shifted screen would otherwise give a failure for nearly
                // every cell.
                return;
            }
}

// Goes through a's names for missing and differing entries, then through b's for those a lacks, so
// each difference is reported once.
void ExpectSameFiles(const BuildEnd& a, const BuildEnd& b, bool permissions) {
    for (const auto& [name, entry] : a.files) {
        auto other = b.files.find(name);
        if (other == b.files.end()) {
            ADD_FAILURE() << name << " is left by the " << a.build << " build only";
            continue;
        }
        const FolderEntry& e = other->second;
        // The kind is compared too because a folder and an empty file both have empty bytes. When
        // only kind or permissions differ, the offset in the message is the full length of the
        // bytes.
        if (entry.kind != e.kind || entry.bytes != e.bytes ||
            (permissions && entry.perms != e.perms))
            ADD_FAILURE() << name << " differs from offset "
                          << FirstDifference(entry.bytes, e.bytes) << ": " << a.build << " "
                          << entry.bytes.size() << " bytes \"" << Describe(entry.bytes)
                          << "\", permissions " << Permissions(entry.perms) << "; " << b.build
                          << " " << e.bytes.size() << " bytes \"" << Describe(e.bytes)
                          << "\", permissions " << Permissions(e.perms);
    }
    for (const auto& [name, entry] : b.files)
        if (a.files.count(name) == 0)
            ADD_FAILURE() << name << " is left by the " << b.build << " build only";
}

} // namespace

FolderContents ReadFolder(const std::string& dir, const std::vector<std::string>& skip) {
    FolderContents contents;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        std::string name = fs::relative(path, dir).string();
        bool skipped = false;
        // Names are compared whole, relative to dir. Skipping a folder's name drops that entry
        // alone; the walk still goes into it and lists what it holds.
        for (const std::string& s : skip)
            skipped = skipped || name == s;
        if (skipped)
            continue;
        // Does not follow links, so a link is recorded as a link and a dangling one is no error.
        fs::file_status status = fs::symlink_status(path);
        // The bytes stay empty for folders and FIFOs. Reading a FIFO here would block until
        // something writes to it.
        FolderEntry entry{status.type(), "", status.permissions()};
        if (fs::is_symlink(status))
            entry.bytes = fs::read_symlink(path).string();
        else if (fs::is_regular_file(status))
            entry.bytes = ReadWholeFile(path.string());
        contents[name] = entry;
    }
    return contents;
}

std::optional<std::string> BuildEnd::File(const std::string& dosPath) const {
    // The lookup is exact in case, as the keys are the names found on disk.
    auto found = files.find(HostPath(dosPath));
    if (found == files.end() || found->second.kind != fs::file_type::regular)
        return std::nullopt;
    return found->second.bytes;
}

// The checks are all non-fatal, so one mismatch does not hide the others. The other build goes
// first into the helpers and is their a.
void ExpectSameEnds(const BuildEnd& onLinux, const BuildEnd& other, const Shown& shown) {
    SCOPED_TRACE(other.build + " beside " + onLinux.build);
    EXPECT_EQ(other.exitCode, onLinux.exitCode) << other.build << ":\n"
                                                << other.output << "\n"
                                                << onLinux.build << ":\n"
                                                << onLinux.output;
    if (shown.screenOnOutput) {
        EXPECT_EQ(Comparable(other.output), Comparable(onLinux.output));
    }
    EXPECT_EQ(other.storedIndex, onLinux.storedIndex) << "the builds stored different indexes";
    ExpectSameScreen(other, onLinux);
    ExpectSameFiles(other, onLinux, shown.permissions);
}

// dir itself must exist when there is a list, which is written straight into it. Files need no
// entry in folders: "DATA\STORE.DAT" makes DATA on the way.
void LayOutScenario(const CrossScenario& s, const std::string& dir) {
    for (const std::string& folder : s.folders)
        fs::create_directories(dir + "/" + HostPath(folder));
    if (s.list)
        WriteWholeFile(dir + "/" + kListName, *s.list);
    for (const auto& [name, bytes] : s.files) {
        std::string path = dir + "/" + HostPath(name);
        fs::create_directories(fs::path(path).parent_path());
        WriteWholeFile(path, bytes);
    }
}

int StoredIndexOf(const std::string& program, uint64_t offset) {
    std::string bytes = ReadWholeFile(program);
    // Both bytes must lie in the file: with 100 bytes, offset 98 is read and 99 gives -1. The
    // bytes 34 12 give 0x1234, and as the value is read unsigned, -1 cannot be a stored index.
    if (offset + 2 > bytes.size())
        return -1;
    return static_cast<int>(LittleEndianAt(bytes, offset, 2));
}

void PutStoredIndex(const std::string& program, uint64_t offset, uint16_t value) {
    std::string bytes = ReadWholeFile(program);
    // A failed ASSERT leaves this function alone; the caller goes on with the program as it was.
    ASSERT_LE(offset + 2, bytes.size());
    PutLittleEndian(bytes, offset, value, 2);
    WriteWholeFile(program, bytes);
}

// Borrows LayOutScenario with just the list and the files set. Nothing is removed, so whatever
// else the earlier runs left stays in the folder.
void LayOutRun(const CrossRun& run, const std::string& dir) {
    CrossScenario files;
    files.list = run.list;
    files.files = run.files;
    LayOutScenario(files, dir);
}

size_t RunsOf(const CrossScenario& s) {
    return 1 + s.then.size();
}

// Run 0 is the scenario's own and run n is then[n - 1]; run must be below RunsOf(s).
const CrossExpect& ExpectOf(const CrossScenario& s, size_t run) {
    return run == 0 ? s.expect : s.then[run - 1].expect;
}

CrossScenario PlacedIn(const CrossScenario& s, const std::string& folder) {
    // Works on a copy, so the declared scenario can be completed again for another build's folder.
    CrossScenario placed = s;
    if (s.placedIn)
        s.placedIn(placed, folder);
    return placed;
}

std::vector<BuildEnd> RunScenarioInPlace(const CrossScenario& declared, RunPlace& place,
                                         uint64_t indexOffset, const std::string& build,
                                         const std::string& exeName, const PlaceRun& runOnce) {
    const CrossScenario s = PlacedIn(declared, place.dir.path());
    LayOutScenario(s, place.dir.path());
    // The cast keeps the bit pattern: an index of -1 is stored as FF FF and comes back from
    // StoredIndexOf as 65535.
    if (s.index)
        PutStoredIndex(place.Exe(), indexOffset, static_cast<uint16_t>(*s.index));
    // Comes after PutStoredIndex, which has to write the program's file.
    if (s.programReadOnly)
        chmod(place.Exe().c_str(), 0555);
    place.env["ROTLINE_TEST_VIDEO"] = s.hostedVideo;
    if (s.targetDir)
        place.env["RL"] = *s.targetDir;
    else
        place.env.erase("RL");
    // Erased, not set to an empty string, so that the program sees no RL at all.
    if (s.traced)
        place.env["ROTLINE_FAULT_TRACE"] = place.TracePath();
    // Put in last, so a scenario can override the settings made above.
    for (const auto& [name, value] : s.env)
        place.env[name] = value;
    std::vector<BuildEnd> ends;
    for (size_t run = 0; run < RunsOf(s); run++) {
        if (run > 0)
            LayOutRun(s.then[run - 1], place.dir.path());
        // Taken anew for each run, so programUnchanged speaks of this run alone and not of the
        // index put in before or of earlier runs.
        const std::string before = place.ExeBytes();
        RunResult result = runOnce(place, run == 0 ? s.args : s.then[run - 1].args);
        BuildEnd end;
        end.build = build;
        end.exitCode = result.exitCode;
        if (place.HasScreen())
            end.screen = place.Screen();
        // The program is left out because each build has its own bytes there; its index and
        // whether it changed are recorded separately.
        end.files = ReadFolder(place.dir.path(), {exeName});
        end.storedIndex = StoredIndexOf(place.Exe(), indexOffset);
        end.programUnchanged = place.ExeBytes() == before;
        end.output = result.out;
        end.folder = place.dir.path();
        if (s.traced)
            end.trace = place.Trace();
        ends.push_back(std::move(end));
    }
    return ends;
}

std::vector<BuildEnd> RunScenarioOnLinux(const CrossScenario& declared, const std::string& program,
                                         uint64_t indexOffset, const std::string& at) {
    RunPlace host(program, kSideBySide, at);
    // The ends hold copies of the files' bytes, so checking them later does not need the folder.
    return RunScenarioInPlace(
        declared, host, indexOffset, "Linux", kExeName,
        [](RunPlace& place, const std::vector<std::string>& args) { return place.Run(args); });
}

namespace {

// The target's bytes before a run: as the scenario lays it out, or as the run
// before left it.
std::optional<std::string> TargetBefore(const CrossScenario& s, size_t run,
                                        const std::vector<BuildEnd>& ends) {
    // For run 1, a target named in then[0].files has those bytes; otherwise it is what ends[0]
    // recorded. The ends of earlier runs must therefore be in place.
    if (run > 0) {
        auto rewritten = s.then[run - 1].files.find(s.targetFile);
        if (rewritten != s.then[run - 1].files.end())
            return rewritten->second;
        return ends[run - 1].File(s.targetFile);
    }
    auto laid = s.files.find(s.targetFile);
    if (laid == s.files.end())
        return std::nullopt;
    return laid->second;
}

// The files a scenario lays out, by DOS path.
std::map<std::string, std::string> LaidOut(const CrossScenario& s) {
    std::map<std::string, std::string> files = s.files;
    if (s.list)
        files[kListName] = *s.list;
    return files;
}

// Two records alike but for record 0's text field.
bool AlikeOutsideTheTextField(std::string a, std::string b) {
    if (a.size() != b.size())
        return false;
    // Both bounds are cut to the record's size, as replace throws on a start past the end. A
    // record that ends before the field gets a field of 0 bytes and is compared whole.
    const size_t from = std::min(a.size(), kSlotLengthAt);
    // One length byte and kSlotCapacity bytes of text are blanked in both copies, so what differs
    // after that lies outside the field.
    const size_t field = std::min(a.size(), kSlotLengthAt + 1 + kSlotCapacity) - from;
    a.replace(from, field, field, '\0');
    b.replace(from, field, field, '\0');
    return a == b;
}

void ExpectOwnEnd(const CrossScenario& s, size_t run, const std::vector<BuildEnd>& ends) {
    const BuildEnd& end = ends[run];
    EXPECT_TRUE(end.exitCode == 0 || end.exitCode == 1 || end.exitCode == 2)
        << "exit code " << end.exitCode << ": " << end.output;
    EXPECT_TRUE(end.screen.has_value()) << "no screen";
    const std::optional<std::string> before = TargetBefore(s, run, ends);
    const std::optional<std::string> after = end.File(s.targetFile);
    // A run that ended with 1 or 2 must leave target and program byte for byte. A target absent
    // both before and after compares equal as two empty optionals.
    if (end.exitCode != 0) {
        EXPECT_TRUE(after == before) << s.targetFile << " changed";
        EXPECT_TRUE(end.programUnchanged) << "the program changed";
    } else if (before) {
        EXPECT_TRUE(after && AlikeOutsideTheTextField(*after, *before))
            << "bytes outside the text field changed";
    }
    // LaidOut describes the folder before the first run; later runs may have rewritten those
    // files.
    if (run > 0)
        return;
    for (const auto& [name, bytes] : LaidOut(s))
        if (name != s.targetFile) {
            // A file that is gone gives an empty optional, which equals no bytes, so its loss
            // fails here too.
            EXPECT_TRUE(end.File(name) == bytes) << name << " changed";
        }
}

// Folders need names of their own: a target in DATA takes both "DATA" and "DATA\STORE.DAT".
void ExpectFolderHolds(const std::set<std::string>& names, const BuildEnd& end) {
    std::set<std::string> expected;
    for (const std::string& name : names)
        expected.insert(HostPath(name));
    for (const auto& [name, entry] : end.files)
        EXPECT_EQ(expected.count(name), 1u) << "stray " << name;
    for (const std::string& name : expected)
        EXPECT_EQ(end.files.count(name), 1u) << "no " << name;
}

// s must already be completed by PlacedIn for the folder this build ran in, as its expected texts,
// screens and files may hold that path.
void ExpectRunEnd(const CrossScenario& s, size_t run, const std::vector<BuildEnd>& ends,
                  bool printsLines) {
    const CrossExpect& e = ExpectOf(s, run);
    const BuildEnd& end = ends[run];
    SCOPED_TRACE(end.build + ", run " + std::to_string(run + 1));
    if (e.exitCode) {
        EXPECT_EQ(end.exitCode, *e.exitCode) << end.output;
    }
    if (e.screen) {
        EXPECT_TRUE(end.screen.has_value()) << "no screen";
        if (end.screen) {
            // Both sides are converted, so the expected screen may be declared with either
            // separator.
            EXPECT_TRUE(SameScreen(WithDosSeparators(*end.screen), WithDosSeparators(*e.screen)));
        }
    }
    std::optional<std::string> after = end.File(s.targetFile);
    if (e.target) {
        EXPECT_TRUE(after && *after == *e.target) << s.targetFile << " is not as expected";
    }
    if (e.text) {
        EXPECT_TRUE(after.has_value()) << "no " << s.targetFile;
        if (after) {
            EXPECT_EQ(SlotText(*after), *e.text);
        }
    }
    if (e.targetUnchanged) {
        EXPECT_TRUE(after == TargetBefore(s, run, ends)) << s.targetFile << " changed";
    }
    if (e.programUnchanged) {
        EXPECT_TRUE(end.programUnchanged) << "the program changed";
    }
    if (e.folderHolds)
        ExpectFolderHolds(*e.folderHolds, end);
    if (e.ownEnd)
        ExpectOwnEnd(s, run, ends);
    // The checks above hold for each build; those below read the output and are left out for a
    // build that does not print its lines there. A new check belongs on the side that fits.
    if (!printsLines)
        return;
    if (e.output) {
        EXPECT_EQ(end.output, *e.output);
    }
    for (const std::string& text : e.outputHas)
        EXPECT_NE(end.output.find(text), std::string::npos) << text << " not in " << end.output;
    for (const std::string& text : e.outputLacks)
        EXPECT_EQ(end.output.find(text), std::string::npos) << text << " in " << end.output;
}

} // namespace

std::vector<CrossEnds> RunCrossCases(const std::vector<CrossScenario>& scenarios) {
    std::vector<CrossEnds> ends = kCrossRunner.run(scenarios);
    EXPECT_EQ(ends.size(), scenarios.size());
    // Bounded by both sizes, as a wrong number of ends is reported above without stopping the
    // test.
    for (size_t i = 0; i < scenarios.size() && i < ends.size(); i++) {
        SCOPED_TRACE("scenario: " + scenarios[i].name);
        const CrossEnds& e = ends[i];
        EXPECT_EQ(e.onLinux.size(), RunsOf(scenarios[i]));
        EXPECT_TRUE(e.other.empty() || e.other.size() == RunsOf(scenarios[i]));
        // The code below indexes the ends by run and reads the folder of the first, so a wrong
        // count must not get that far.
        if (e.onLinux.size() != RunsOf(scenarios[i]))
            continue;
        const CrossScenario onLinux = PlacedIn(scenarios[i], e.onLinux[0].folder);
        for (size_t run = 0; run < RunsOf(onLinux); run++) {
            ExpectRunEnd(onLinux, run, e.onLinux, true);
            // Also the way out when there is no second build: other is then empty, while RunsOf is
            // at least 1.
            if (e.other.size() != RunsOf(onLinux))
                continue;
            SCOPED_TRACE("run " + std::to_string(run + 1));
            if (e.compared)
                ExpectSameEnds(e.onLinux[run], e.other[run], kCrossRunner.shown);
            // Starts again from the declared scenario, not from onLinux, whose paths are already
            // those of the Linux folder. The expectations are checked even when compared is false.
            ExpectRunEnd(PlacedIn(scenarios[i], e.other[0].folder), run, e.other,
                         kCrossRunner.shown.screenOnOutput);
        }
    }
    return ends;
}
