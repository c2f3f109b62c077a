/*
 * Each scenario gets a folder on the machine's drive C:. The first runs of all of them go into one
 * batch, the second runs into the next, so there are as many sessions as the longest scenario has
 * runs. After each session the exit record, screen, output, stored index and files are read back
 * at once, because the next session works in the same folders. The Linux build runs after all DOS
 * sessions, its ends filed under the same scenario index.
 */
#include "dos_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "images.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

std::string Join(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// Scenario 0 gets S100 and scenario 12 gets S112, short enough for a DOS name. The batch and the
// reading back both derive the folder from the index alone.
std::string FolderOf(size_t i) {
    return "S" + std::to_string(100 + i);
}

} // namespace

std::vector<CrossEnds> RunOnDosMachine(const std::vector<CrossScenario>& scenarios,
                                       DosMachine& dos) {
    std::vector<CrossEnds> ends(scenarios.size());
    const uint64_t dosIndex = DosIndexOffset();
    size_t runs = 0;
    for (const CrossScenario& s : scenarios) {
        // A host's folder, the test build's fault trace and file modes mean nothing here.
        EXPECT_TRUE(!s.notOnDos.empty() || (!s.placedIn && !s.traced && !s.programReadOnly))
            << s.name << ": DOS runs no scenario placed by a host path, traced or read-only";
        if (s.notOnDos.empty())
            runs = std::max(runs, RunsOf(s));
    }

    // One session for each run, the scenarios that have it side by side; the
    // files a later run rewrites are put in between.
    for (size_t run = 0; run < runs; run++) {
        std::vector<std::string> batch;
        for (size_t i = 0; i < scenarios.size(); i++) {
            const CrossScenario& s = scenarios[i];
            // With scenarios of one and three runs, the second and third sessions hold the latter
            // alone.
            if (!s.notOnDos.empty() || run >= RunsOf(s))
                continue;
            std::string folder = FolderOf(i);
            // Only run 0 lays out the whole folder: run 1 puts then[0] on top of what run 0 left,
            // the stored index in the program included.
            if (run == 0) {
                dos.PutRotline(folder + "\\ROTLINE.EXE");
                LayOutScenario(s, dos.file(folder));
                if (s.index)
                    PutStoredIndex(dos.file(folder + "\\ROTLINE.EXE"), dosIndex,
                                   static_cast<uint16_t>(*s.index));
            } else {
                LayOutRun(s.then[run - 1], dos.file(folder));
            }
            batch.push_back("CD \\" + folder);
            // A bare SET RL= removes the variable, which the scenario before would otherwise pass
            // on, as the batch has one environment.
            batch.push_back(s.targetDir ? "SET RL=" + *s.targetDir : "SET RL=");
            batch.insert(batch.end(), s.dosPrep.begin(), s.dosPrep.end());
            const std::vector<std::string>& args = run == 0 ? s.args : s.then[run - 1].args;
            batch.push_back("\\RUN.EXE T ROTLINE.EXE " + Join(args) + " > OUT.TXT");
            batch.insert(batch.end(), s.dosAfter.begin(), s.dosAfter.end());
        }
        batch.push_back("CD \\");
        // Taken after the index is put in and before the session, so that programUnchanged
        // compares with what this run started from. The keys also name the scenarios to read back.
        std::map<size_t, std::string> before;
        for (size_t i = 0; i < scenarios.size(); i++)
            if (scenarios[i].notOnDos.empty() && run < RunsOf(scenarios[i]))
                before[i] = dos.Get(FolderOf(i) + "\\ROTLINE.EXE");
        dos.RunBatch(batch);

        for (const auto& [i, program] : before) {
            std::string folder = FolderOf(i);
            BuildEnd d;
            d.build = "DOS";
            DosEnd end = dos.End(folder + "\\T");
            d.exitCode = end.exitCode;
            d.screen = end.screen;
            d.storedIndex = StoredIndexOf(dos.file(folder + "\\ROTLINE.EXE"), dosIndex);
            d.programUnchanged = dos.Get(folder + "\\ROTLINE.EXE") == program;
            d.output = dos.Get(folder + "\\OUT.TXT");
            // The program, the launcher's records and the screens saved are no
            // files of the scenario.
            std::vector<std::string> skipped = {"ROTLINE.EXE", "T.EXT", "OUT.TXT"};
            for (const auto& entry : fs::directory_iterator(dos.file(folder))) {
                std::string name = entry.path().filename().string();
                if (entry.path().extension() != ".DMP")
                    continue;
                skipped.push_back(name);
                // T.DMP is already parsed into d.screen; the other dumps are kept by name.
                if (name != "T.DMP")
                    d.dosDumps[name] = ReadWholeFile(entry.path().string());
            }
            d.files = ReadFolder(dos.file(folder), skipped);
            ends[i].other.push_back(std::move(d));
        }
    }

    const uint64_t hostedIndex = HostedIndexOffset();
    for (size_t i = 0; i < scenarios.size(); i++)
        ends[i].onLinux = RunScenarioOnLinux(scenarios[i], ROTLINE_BIN, hostedIndex);
    return ends;
}
