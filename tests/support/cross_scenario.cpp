#include "support/cross_scenario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "support/bytes.h"
#include "support/run_place.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

std::string HostPath(std::string dosPath) {
    for (char& c : dosPath)
        if (c == '\\')
            c = '/';
    return dosPath;
}

// The first bytes of a file as a message can show them.
std::string Describe(const std::string& bytes) {
    std::ostringstream s;
    for (unsigned char c : bytes.substr(0, 80))
        if (c >= 0x20 && c < 0x7F)
            s << c;
        else
            s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return s.str();
}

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

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The place a run-time error names, H a hexadecimal digit.
const std::string kShape = "at HHHH:HHHH.";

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
// check for each build. That the line comes, and where, is the same.
std::string Comparable(const std::string& out) {
    static const std::string kLine = "rotline: ", kRuntime = "Runtime error";
    std::string text;
    for (size_t at = 0; at < out.size();) {
        if (IsCodePlace(out, at)) {
            text += "at <place>.";
            at += kShape.size();
        } else if (out.compare(at, kLine.size(), kLine) == 0 &&
                   out.compare(at + kLine.size(), kRuntime.size(), kRuntime) != 0) {
            text += kLine + "<its words>";
            at = std::min(out.find('\n', at), out.size());
        } else {
            text += out[at++];
        }
    }
    return text;
}

void ExpectSameScreen(const BuildEnd& a, const BuildEnd& b) {
    EXPECT_EQ(a.screen.has_value(), b.screen.has_value()) << "a screen from one build only";
    if (!a.screen || !b.screen)
        return;
    const ScreenDump &x = *a.screen, &y = *b.screen;
    EXPECT_EQ(x.columns, y.columns);
    EXPECT_EQ(x.rows, y.rows);
    EXPECT_EQ(x.segment, y.segment);
    EXPECT_EQ(x.cursorColumn, y.cursorColumn);
    EXPECT_EQ(x.cursorRow, y.cursorRow);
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
                return;
            }
}

void ExpectSameFiles(const BuildEnd& a, const BuildEnd& b, bool permissions) {
    for (const auto& [name, entry] : a.files) {
        auto other = b.files.find(name);
        if (other == b.files.end()) {
            ADD_FAILURE() << name << " is left by the " << a.build << " build only";
            continue;
        }
        const FolderEntry& e = other->second;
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
        for (const std::string& s : skip)
            skipped = skipped || name == s;
        if (skipped)
            continue;
        fs::file_status status = fs::symlink_status(path);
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
    auto found = files.find(HostPath(dosPath));
    if (found == files.end() || found->second.kind != fs::file_type::regular)
        return std::nullopt;
    return found->second.bytes;
}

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

void LayOutScenario(const CrossScenario& s, const std::string& dir) {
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
    if (offset + 2 > bytes.size())
        return -1;
    return static_cast<int>(LittleEndianAt(bytes, offset, 2));
}

void PutStoredIndex(const std::string& program, uint64_t offset, uint16_t value) {
    std::string bytes = ReadWholeFile(program);
    ASSERT_LE(offset + 2, bytes.size());
    PutLittleEndian(bytes, offset, value, 2);
    WriteWholeFile(program, bytes);
}

BuildEnd RunScenarioOnLinux(const CrossScenario& s, const std::string& program,
                            uint64_t indexOffset) {
    RunPlace host(program, kSideBySide);
    LayOutScenario(s, host.dir.path());
    if (s.index)
        PutStoredIndex(host.Exe(), indexOffset, static_cast<uint16_t>(*s.index));
    host.env["ROTLINE_TEST_VIDEO"] = s.hostedVideo;
    if (s.targetDir)
        host.env["RL"] = *s.targetDir;
    else
        host.env.erase("RL");
    RunResult result = host.Run(s.args);
    BuildEnd end;
    end.build = "Linux";
    end.exitCode = result.exitCode;
    if (host.HasScreen())
        end.screen = host.Screen();
    end.files = ReadFolder(host.dir.path(), {kExeName});
    end.storedIndex = StoredIndexOf(host.Exe(), indexOffset);
    end.output = result.out;
    return end;
}
