/*
 * Runs each scenario through the DOS build and the hosted build and compares what they leave
 * behind. All DOS folders are filled first and run by a single batch in one DOSBox session; only
 * then are the DOS results read back and the hosted runs made, one by one, each in a RunPlace of
 * its own. Both sides are brought into the same form, with files keyed by DOS path, and meet in
 * one BothEnds per scenario, in the order given. The comparison is a separate step that the caller
 * makes for each pair.
 */
#include "crossbuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <sstream>

#include "dosbox.h"
#include "images.h"
#include "support/bytes.h"
#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

std::string HostPath(std::string dosPath) {
    for (char& c : dosPath)
        if (c == '\\')
            c = '/';
    return dosPath;
}

// No quoting is done: "3" and "word" become "3 word", which reaches the program as one command
// tail.
std::string Join(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// Overwrites two bytes in place, so the image keeps its length. The cast keeps the bit pattern: -1
// is written as FF FF, 32766 as FE 7F.
void SetIndex(const std::string& path, uint64_t offset, int16_t index) {
    std::string image = ReadWholeFile(path);
    PutLittleEndian(image, offset, static_cast<uint16_t>(index), 2);
    WriteWholeFile(path, image);
}

// Every file of the scenario's folder but the program and the run's records,
// by its DOS path.
std::map<std::string, std::string> FolderFiles(const std::string& dir, const std::string& skip) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::string name = fs::relative(entry.path(), dir).string();
        // The program is left out because the two builds are different files, and the launcher's
        // records because they belong to the DOS run alone.
        if (name == skip || name == "T.EXT" || name == "OUT.TXT" ||
            entry.path().extension() == ".DMP")
            continue;
        for (char& c : name)
            if (c == '/')
                c = '\\';
        files[name] = ReadWholeFile(entry.path().string());
    }
    return files;
}

void PutScenarioFiles(const Scenario& s, const std::string& dir) {
    if (s.list)
        WriteWholeFile(dir + "/" + kListName, *s.list);
    for (const auto& [name, bytes] : s.files) {
        std::string path = dir + "/" + HostPath(name);
        fs::create_directories(fs::path(path).parent_path());
        WriteWholeFile(path, bytes);
    }
}

std::string Describe(const std::string& bytes) {
    std::ostringstream s;
    // Unsigned, so that a byte such as FFh prints as \xff and not as a negative number widened to
    // eight digits.
    for (unsigned char c : bytes.substr(0, 80))
        if (c >= 0x20 && c < 0x7F)
            s << c;
        else
            s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return s.str();
}

} // namespace

std::vector<BothEnds> RunBothBuilds(const std::vector<Scenario>& scenarios,
                                    const std::string& machine) {
    std::vector<BothEnds> ends(scenarios.size());

    DosBox dos(machine);
    std::vector<std::string> batch;
    for (size_t i = 0; i < scenarios.size(); i++) {
        const Scenario& s = scenarios[i];
        // The reading loop below builds the same name from the same position, so both must change
        // together. Scenario 0 gets S100.
        std::string folder = "S" + std::to_string(100 + i);
        dos.PutRotline(folder + "\\ROTLINE.EXE");
        PutScenarioFiles(s, dos.file(folder));
        if (s.index)
            SetIndex(dos.file(folder + "\\ROTLINE.EXE"), DosIndexOffset(), *s.index);
        batch.push_back("CD \\" + folder);
        // With nothing behind the equals sign DOS removes the variable. The session is shared, so
        // without this the folder of the scenario before would still be set.
        batch.push_back(s.targetDir ? "SET RL=" + *s.targetDir : "SET RL=");
        batch.insert(batch.end(), s.dosPrep.begin(), s.dosPrep.end());
        // The tag T makes the launcher leave T.EXT and T.DMP in the scenario's folder, where End
        // looks for them.
        batch.push_back("\\RUN.EXE T ROTLINE.EXE " + Join(s.args) + " > OUT.TXT");
        batch.insert(batch.end(), s.dosAfter.begin(), s.dosAfter.end());
    }
    batch.push_back("CD \\");
    dos.Run(batch);

    uint64_t dosIndex = DosIndexOffset();
    uint64_t hostedIndex = HostedIndexOffset();
    for (size_t i = 0; i < scenarios.size(); i++) {
        const Scenario& s = scenarios[i];
        std::string folder = "S" + std::to_string(100 + i);
        ScenarioEnd& d = ends[i].dos;
        DosEnd end = dos.End(folder + "\\T");
        d.exitCode = end.exitCode;
        d.screen = end.screen;
        d.files = FolderFiles(dos.file(folder), "ROTLINE.EXE");
        d.storedIndex = StoredIndex(dos.Get(folder + "\\ROTLINE.EXE"), dosIndex);
        d.output = dos.Get(folder + "\\OUT.TXT");
        // These dumps come from the scenario's own batch lines; T.DMP is the launcher's and is
        // already in the screen field.
        for (const auto& entry : fs::directory_iterator(dos.file(folder)))
            if (entry.path().extension() == ".DMP" && entry.path().filename() != "T.DMP")
                d.dosDumps[entry.path().filename().string()] = ReadWholeFile(entry.path().string());

        RunPlace host(ROTLINE_BIN, kSideBySide);
        PutScenarioFiles(s, host.dir.path());
        if (s.index)
            host.StoreIndex(hostedIndex, static_cast<uint16_t>(*s.index));
        host.env["ROTLINE_TEST_VIDEO"] = s.hostedVideo;
        if (s.targetDir)
            host.env["RL"] = *s.targetDir;
        else
            host.env.erase("RL");
        RunResult result = host.Run(s.args);
        ScenarioEnd& h = ends[i].hosted;
        h.exitCode = result.exitCode;
        h.screen = host.Screen();
        h.files = FolderFiles(host.dir.path(), kExeName);
        h.storedIndex = static_cast<int16_t>(host.StoredIndex(hostedIndex));
        h.output = result.out;
    }
    return ends;
}

void ExpectSameEnds(const Scenario& scenario, const BothEnds& ends) {
    SCOPED_TRACE("scenario: " + scenario.name);
    const ScenarioEnd& d = ends.dos;
    const ScenarioEnd& h = ends.hosted;
    EXPECT_EQ(d.exitCode, h.exitCode);
    EXPECT_EQ(d.storedIndex, h.storedIndex);
    // Equal counts, together with every hosted name being found on the DOS side, mean that the two
    // sets of names are the same.
    EXPECT_EQ(d.files.size(), h.files.size());
    for (const auto& [name, bytes] : h.files) {
        auto it = d.files.find(name);
        if (it == d.files.end()) {
            ADD_FAILURE() << name << " is missing after the DOS run";
            continue;
        }
        EXPECT_TRUE(it->second == bytes)
            << name << " differs: DOS " << it->second.size() << " bytes \"" << Describe(it->second)
            << "\", hosted " << bytes.size() << " bytes \"" << Describe(bytes) << "\"";
    }
    EXPECT_EQ(d.screen.columns, h.screen.columns);
    EXPECT_EQ(d.screen.rows, h.screen.rows);
    EXPECT_EQ(d.screen.segment, h.screen.segment);
    EXPECT_EQ(d.screen.cursorColumn, h.screen.cursorColumn);
    EXPECT_EQ(d.screen.cursorRow, h.screen.cursorRow);
    // Cells are walked only when both screens have the same size, as one pair of coordinates must
    // be valid in both. The first difference is reported with its rows and ends the check;
    // otherwise the plain comparison at the end decides.
    if (d.screen.cells != h.screen.cells && d.screen.columns == h.screen.columns &&
        d.screen.rows == h.screen.rows) {
        for (int row = 0; row < d.screen.rows; row++)
            for (int col = 0; col < d.screen.columns; col++)
                if (d.screen.Char(col, row) != h.screen.Char(col, row) ||
                    d.screen.Attr(col, row) != h.screen.Attr(col, row)) {
                    ADD_FAILURE() << "first differing cell (" << col << ", " << row
                                  << "): DOS row \"" << d.screen.Row(row) << "\", hosted row \""
                                  << h.screen.Row(row) << "\"";
                    return;
                }
    }
    EXPECT_TRUE(d.screen.cells == h.screen.cells);
}
