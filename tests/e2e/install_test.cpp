// What `cmake --install` puts in place, and the packages of the build's
// package target: the .deb installed and removed (dpkg -i, dpkg -r) in a scratch root
// (its own database and log, so the machine's own are never touched), and the
// DOS distribution's .zip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = ROTLINE_BUILD_DIR;
const std::string kSource = ROTLINE_SOURCE_DIR;

// Every file and folder under dir, as paths relative to it.
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        tree.insert(fs::relative(entry.path(), dir).string());
    return tree;
}

bool HasSymbolTable(const std::string& program) {
    return ReadWholeFile(program).find(".symtab") != std::string::npos;
}

bool DosBuilt() {
#ifdef ROTLINE_EXE
    return true;
#else
    return false;
#endif
}

// The status entries of the machine's packages that the .deb depends on: a
// scratch database that knows them checks the dependencies as this machine would.
std::string DependencyStatus(const std::string& deb) {
    std::string depends = ShellOutput("dpkg-deb -f " + ShellQuoted(deb) + " Depends");
    std::string status;
    std::istringstream all(depends);
    for (std::string one; std::getline(all, one, ',');) {
        std::istringstream words(one);
        std::string name;
        words >> name;
        if (!name.empty())
            status += ShellOutput("dpkg-query -s " + ShellQuoted(name) + " 2>/dev/null") + "\n";
    }
    return status;
}

} // namespace

TEST(Install, TheStrippedProgramTheManPageAndTheOtherBuilds) {
    ScratchDir prefix;
    ASSERT_EQ(ShellOutput("cmake --install " + ShellQuoted(kBuild) + " --prefix " +
                          ShellQuoted(prefix.path()) + " >/dev/null 2>&1; echo $?"),
              "0\n");
    std::string program = prefix.file("bin/rotline");
    ASSERT_TRUE(FileExists(program));
    EXPECT_FALSE(HasSymbolTable(program));
    // No run of the installed file rewrites it, not even root's.
    EXPECT_TRUE(fs::status(program).permissions() == fs::perms(0555));
    EXPECT_TRUE(ReadWholeFile(prefix.file("share/man/man1/rotline.1")) ==
                ReadWholeFile(kSource + "/doc/rotline.1"));
    EXPECT_EQ(FileExists(prefix.file("share/rotline/ROTLINE.EXE")), DosBuilt());
#ifdef ROTLINE_WIN_EXE
    EXPECT_TRUE(ReadWholeFile(prefix.file("share/rotline/rotline.exe")) ==
                ReadWholeFile(ROTLINE_WIN_EXE));
#endif
    EXPECT_TRUE(FileExists(prefix.file("share/doc/rotline/examples/make-store.sh")));
    // The DOS distribution goes into its archive only.
    EXPECT_FALSE(FileExists(prefix.file("ROTLINE.TXT")));

    // Run where it is installed, it writes its line but does not move on; a
    // writable copy of its own does.
    Scenario s;
    s.WriteList("alpha\r\nbeta\r\n");
    s.WriteTarget(MakeTargetRecord());
    std::string installed = ReadWholeFile(program);
    EXPECT_EQ(s.RunCopy(program).exitCode, kExitNotStored);
    EXPECT_TRUE(ReadWholeFile(program) == installed);
    ASSERT_EQ(ShellOutput("install -m 755 " + ShellQuoted(program) + " " + ShellQuoted(s.Exe()) +
                          "; echo $?"),
              "0\n");
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "alpha");
}

TEST(Packages, TheDebInstallsAndRemovesCleanlyTheZipIsADosDistribution) {
#ifdef ROTLINE_SANITIZED
    // The program as it ships is not built with sanitizers; the plain tree packs it.
    GTEST_SKIP() << "built with sanitizers";
#endif
    ScratchDir out;
    ASSERT_EQ(ShellOutput("cd " + ShellQuoted(out.path()) + " && cpack --config " +
                          ShellQuoted(kBuild + "/CPackConfig.cmake") + " -B " +
                          ShellQuoted(out.path()) + " >cpack.log 2>&1; echo $?"),
              "0\n")
        << ReadWholeFile(out.file("cpack.log"));
    std::string deb = out.file("rotline_1.0_amd64.deb");
    ASSERT_TRUE(FileExists(deb));
    EXPECT_EQ(ShellOutput("dpkg-deb -f " + ShellQuoted(deb) + " Package Version"),
              "Package: rotline\nVersion: 1.0\n");

    ScratchDir root;
    fs::create_directories(root.file("var/lib/dpkg/info"));
    fs::create_directories(root.file("var/lib/dpkg/updates"));
    WriteWholeFile(root.file("var/lib/dpkg/status"), DependencyStatus(deb));
    std::string dpkg = "dpkg --force-not-root --root=" + ShellQuoted(root.path()) +
                       " --log=" + ShellQuoted(root.file("dpkg.log")) + " ";
    std::set<std::string> before = Tree(root.path());
    ASSERT_EQ(ShellOutput(dpkg + "-i " + ShellQuoted(deb) + " >" + out.file("dpkg.log") +
                          " 2>&1; echo $?"),
              "0\n")
        << ReadWholeFile(out.file("dpkg.log"));
    EXPECT_EQ(ShellOutput(dpkg + "-s rotline 2>&1 | grep '^Status'"),
              "Status: install ok installed\n");
    EXPECT_FALSE(HasSymbolTable(root.file("usr/bin/rotline")));
    EXPECT_TRUE(FileExists(root.file("usr/share/man/man1/rotline.1")));
    EXPECT_EQ(FileExists(root.file("usr/share/rotline/ROTLINE.EXE")), DosBuilt());
#ifdef ROTLINE_WIN_EXE
    EXPECT_TRUE(FileExists(root.file("usr/share/rotline/rotline.exe")));
#endif
    ASSERT_EQ(ShellOutput(dpkg + "-r rotline >" + out.file("dpkg.log") + " 2>&1; echo $?"), "0\n")
        << ReadWholeFile(out.file("dpkg.log"));
    EXPECT_EQ(ShellOutput(dpkg + "-s rotline 2>&1 | grep -c '^Status: install ok installed'"),
              "0\n");
    // Nothing is left but what dpkg keeps for itself.
    std::set<std::string> left;
    for (const std::string& path : Tree(root.path()))
        if (before.count(path) == 0 && path.rfind("var/lib/dpkg/", 0) != 0 && path != "dpkg.log")
            left.insert(path);
    EXPECT_EQ(left, std::set<std::string>{});

#ifdef ROTLINE_EXE
    std::string zip = out.file("rotline-1.0-dos.zip");
    ASSERT_TRUE(FileExists(zip));
    ScratchDir unpacked;
    ASSERT_EQ(ShellOutput("cd " + ShellQuoted(unpacked.path()) + " && cmake -E tar xf " +
                          ShellQuoted(zip) + " && echo ok"),
              "ok\n");
    // 8.3 names at the top level, nothing else.
    EXPECT_EQ(Tree(unpacked.path()),
              (std::set<std::string>{"ROTLINE.EXE", "ROTLINE.LST", "ROTLINE.TXT"}));
    EXPECT_TRUE(ReadWholeFile(unpacked.file("ROTLINE.EXE")) == ReadWholeFile(ROTLINE_EXE));
    EXPECT_EQ(ReadWholeFile(unpacked.file("ROTLINE.LST")),
              ReadWholeFile(kSource + "/examples/ROTLINE.LST"));
    // The manual: every line ends in CR LF, and read as code page 437 it is
    // the manual's text.
    std::string manual = ReadWholeFile(unpacked.file("ROTLINE.TXT"));
    size_t lines = 0;
    for (size_t at = 0; (at = manual.find('\n', at)) != std::string::npos; at++, lines++)
        ASSERT_TRUE(at > 0 && manual[at - 1] == '\r') << "a line feed alone at " << at;
    EXPECT_EQ(static_cast<size_t>(std::count(manual.begin(), manual.end(), '\r')), lines);
    EXPECT_GT(lines, 50u);
    EXPECT_EQ(manual.back(), '\n');
    EXPECT_EQ(ShellOutput("iconv -f CP437 -t UTF-8 " + ShellQuoted(unpacked.file("ROTLINE.TXT")) +
                          " | tr -d '\\r'"),
              ReadWholeFile(kSource + "/doc/rotline-dos.txt"));
#endif
}
