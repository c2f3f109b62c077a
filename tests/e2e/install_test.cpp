// What `cmake --install` puts in place, and the packages of the build's
// package target: the .deb checked by Debian's own checker and installed and
// removed (dpkg -i, dpkg -r) in a scratch root (its own database and log, so
// the machine's own are never touched), and the DOS and Windows zips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Where a text has a line feed without a carriage return before it, or a
// carriage return without a line feed after it; "" when every line ends in
// CR LF, the last one too.
[[maybe_unused]] std::string CrLfFault(const std::string& text) {
    for (size_t at = 0; at < text.size(); at++) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))
            return "a line feed alone at " + std::to_string(at);
        if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))
            return "a carriage return alone at " + std::to_string(at);
    }
    return text.empty() || text.back() != '\n' ? "no line end at the end" : "";
}

[[maybe_unused]] std::string WithCrLf(const std::string& text) {
    std::string dos;
    for (char c : text)
        dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return dos;
}

[[maybe_unused]] std::string Unzipped(const std::string& zip, const ScratchDir& into) {
    return ShellOutput("cd " + ShellQuoted(into.path()) + " && cmake -E tar xf " +
                       ShellQuoted(zip) + " && echo ok");
}

std::string Gunzipped(const std::string& file) {
    return ShellOutput("gzip -dc " + ShellQuoted(file));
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

// dpkg runs ldconfig and start-stop-daemon from the PATH, which for an
// ordinary user lacks the system's own directories.
const std::string kSystemPath = "PATH=\"$PATH:/usr/local/sbin:/usr/sbin:/sbin\" ";

// cpack run in out on the tree's configuration, as a packager whose umask
// lets no one else read what they make; "0\n" when it succeeded.
std::string Cpack(const std::string& generator, const ScratchDir& out,
                  const std::string& tree = kBuild) {
    return ShellOutput("cd " + ShellQuoted(out.path()) + " && umask 077 && cpack -G " + generator +
                       " --config " + ShellQuoted(tree + "/CPackConfig.cmake") + " -B " +
                       ShellQuoted(out.path()) + " >cpack.log 2>&1; echo $?");
}

// The installed program run as /usr/bin/rotline, with the package's root as
// the run's own (a static program needs nothing else there but /proc), by root
// and by a user, the list and the target in that root: each run writes its
// line and ends 3, the program's file left as the package has it, and says why
// and how to make a copy of one's own. An ordinary user's test is root in a
// namespace of its own, where no other user can be taken on.
void RunTheSystemsProgram(const ScratchDir& root) {
    const std::string program = root.file("usr/bin/rotline");
    const std::string installed = ReadWholeFile(program);
    fs::create_directories(root.file("proc"));
    WriteWholeFile(root.file("ROTLINE.LST"), "one\r\ntwo\r\n");
    WriteWholeFile(root.file("STORE.DAT"), MakeTargetRecord());
    const fs::perms mode = fs::status(root.path()).permissions();
    fs::permissions(root.path(), fs::perms(0755));
    chmod(root.file("STORE.DAT").c_str(), 0666);
    const bool realRoot = geteuid() == 0;
    std::vector<std::string> users = {""};
    if (realRoot)
        users.push_back("--userspec=65534:65534 ");
    for (const std::string& user : users) {
        SCOPED_TRACE(user.empty() ? "root" : "a user");
        WriteWholeFile(root.file("STORE.DAT"), MakeTargetRecord());
        const std::string inRoot = "mount --rbind /proc " + ShellQuoted(root.file("proc")) +
                                   " && exec chroot " + user + ShellQuoted(root.path()) +
                                   " /usr/bin/rotline";
        const std::string run = std::string("env -i RL=/ HOME=/ unshare ") +
                                (realRoot ? "" : "-r ") + "-m --propagation private --fork sh -c " +
                                ShellQuoted(inRoot) + " 2>&1 >/dev/null; echo $?";
        EXPECT_EQ(ShellOutput(run),
                  "rotline: the line was written, but its position in the list could not be "
                  "stored in /usr/bin/rotline: it belongs to the system (it is under /usr), and "
                  "no run rewrites it; the next run writes the same line again (make a copy of "
                  "your own, ~/.local/bin/rotline, and run it from this directory: mkdir -p "
                  "~/.local/bin && install -m 755 /usr/bin/rotline ~/.local/bin/)\n3\n");
        EXPECT_EQ(SlotText(ReadWholeFile(root.file("STORE.DAT"))), "two");
        EXPECT_TRUE(ReadWholeFile(program) == installed);
    }
    for (const char* made : {"ROTLINE.LST", "STORE.DAT", "proc"})
        fs::remove(root.file(made));
    fs::permissions(root.path(), mode);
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
    // Mode 0755 as Debian has every program, without the compilers' names.
    EXPECT_TRUE(fs::status(program).permissions() == fs::perms(0755));
    EXPECT_EQ(ReadWholeFile(program).find(".comment"), std::string::npos);
    EXPECT_EQ(Gunzipped(prefix.file("share/man/man1/rotline.1.gz")),
              ReadWholeFile(kSource + "/doc/rotline.1"));
    EXPECT_NE(ReadWholeFile(prefix.file("share/doc/rotline/copyright")).find("License: Expat"),
              std::string::npos);
    // The Debian checker's overrides go into the .deb alone.
    EXPECT_FALSE(FileExists(prefix.file("share/lintian")));
    EXPECT_EQ(FileExists(prefix.file("share/rotline/ROTLINE.EXE")), DosBuilt());
#ifdef ROTLINE_WIN_EXE
    EXPECT_TRUE(ReadWholeFile(prefix.file("share/rotline/rotline.exe")) ==
                ReadWholeFile(ROTLINE_WIN_EXE));
#endif
    EXPECT_TRUE(FileExists(prefix.file("share/doc/rotline/examples/make-store.sh")));
    // The DOS distribution goes into its archive only.
    EXPECT_FALSE(FileExists(prefix.file("ROTLINE.TXT")));

    // A writable copy of its own moves on, as README and the man page tell.
    Scenario s;
    s.WriteList("alpha\r\nbeta\r\n");
    s.WriteTarget(MakeTargetRecord());
    ASSERT_EQ(ShellOutput("install -m 755 " + ShellQuoted(program) + " " + ShellQuoted(s.Exe()) +
                          "; echo $?"),
              "0\n");
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "alpha");
}

TEST(Packages, TheDebPassesLintianAndInstallsAndRemovesCleanly) {
#ifdef ROTLINE_SANITIZED
    // The program as it ships is not built with sanitizers; the plain tree packs it.
    GTEST_SKIP() << "built with sanitizers";
#endif
    ScratchDir out;
    ASSERT_EQ(Cpack("DEB", out), "0\n") << ReadWholeFile(out.file("cpack.log"));
    std::string deb = out.file("rotline_1.0_amd64.deb");
    ASSERT_TRUE(FileExists(deb));
    EXPECT_EQ(ShellOutput("dpkg-deb -f " + ShellQuoted(deb) + " Package Version"),
              "Package: rotline\nVersion: 1.0\n");
    // No error, no warning, and no tag overridden but the one the package
    // says why it keeps.
    EXPECT_EQ(ShellOutput("lintian --show-overrides " + ShellQuoted(deb) +
                          " 2>/dev/null | grep -v '^N: ' ; echo $?"),
              "O: rotline: shared-library-lacks-prerequisites [usr/bin/rotline]\n0\n");
    // Made under umask 077, every directory is still 0755 and every file 0644,
    // but for the programs.
    const std::set<std::string> programs = {
        "./usr/bin/rotline", "./usr/share/doc/rotline/examples/dosbox-run.sh",
        "./usr/share/doc/rotline/examples/make-store.sh", "./usr/share/rotline/rotline.exe"};
    std::istringstream listing(
        ShellOutput("dpkg-deb -c " + ShellQuoted(deb) + " | awk '{ print $1, $6 }'"));
    size_t entries = 0;
    for (std::string mode, path; listing >> mode >> path; entries++) {
        std::string expected = mode[0] == 'd'             ? "drwxr-xr-x"
                               : programs.count(path) > 0 ? "-rwxr-xr-x"
                                                          : "-rw-r--r--";
        EXPECT_EQ(mode, expected) << path;
    }
    EXPECT_GT(entries, programs.size());
#ifdef ROTLINE_SHIPPED_STATIC
    // The C library inside the static program: named as Debian names a
    // package built using another's source, and its licence in the copyright.
    EXPECT_EQ(ShellOutput("dpkg-deb -f " + ShellQuoted(deb) + " Built-Using"),
              ShellOutput("dpkg-query -W -f='${source:Package} (= ${source:Version})' "
                          "musl-dev") +
                  "\n");
#endif

    ScratchDir root;
    fs::create_directories(root.file("var/lib/dpkg/info"));
    fs::create_directories(root.file("var/lib/dpkg/updates"));
    WriteWholeFile(root.file("var/lib/dpkg/status"), DependencyStatus(deb));
    std::string dpkg = kSystemPath + "dpkg --force-not-root --root=" + ShellQuoted(root.path()) +
                       " --log=" + ShellQuoted(root.file("dpkg.log")) + " ";
    std::set<std::string> before = Tree(root.path());
    ASSERT_EQ(ShellOutput(dpkg + "-i " + ShellQuoted(deb) + " >" + out.file("dpkg.log") +
                          " 2>&1; echo $?"),
              "0\n")
        << ReadWholeFile(out.file("dpkg.log"));
    EXPECT_EQ(ShellOutput(dpkg + "-s rotline 2>&1 | grep '^Status'"),
              "Status: install ok installed\n");
    EXPECT_EQ(ShellOutput(dpkg + "--verify rotline 2>&1; echo $?"), "0\n");
    RunTheSystemsProgram(root);
    EXPECT_EQ(ShellOutput(dpkg + "--verify rotline 2>&1; echo $?"), "0\n");
    EXPECT_TRUE(fs::status(root.file("usr/share/doc/rotline")).permissions() == fs::perms(0755));
    const std::string copyright = ReadWholeFile(root.file("usr/share/doc/rotline/copyright"));
    for (const char* says : {"musl", "Rich Felker", "MIT licence", "License: Expat"})
        EXPECT_NE(copyright.find(says), std::string::npos) << "the copyright does not say " << says;
    EXPECT_FALSE(HasSymbolTable(root.file("usr/bin/rotline")));
    EXPECT_TRUE(fs::status(root.file("usr/bin/rotline")).permissions() == fs::perms(0755));
    EXPECT_EQ(Gunzipped(root.file("usr/share/man/man1/rotline.1.gz")),
              ReadWholeFile(kSource + "/doc/rotline.1"));
    EXPECT_EQ(ShellOutput("gzip -dc " +
                          ShellQuoted(root.file("usr/share/doc/rotline/changelog.gz")) +
                          " | dpkg-parsechangelog -l- -S Version"),
              "1.0\n");
    EXPECT_NE(ReadWholeFile(root.file("usr/share/lintian/overrides/rotline"))
                  .find("shared-library-lacks-prerequisites"),
              std::string::npos);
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
}

TEST(Packages, TheZipsHoldTheDosAndTheWindowsDistributions) {
#ifdef ROTLINE_SANITIZED
    GTEST_SKIP() << "built with sanitizers";
#endif
    ScratchDir out;
    ASSERT_EQ(Cpack("ZIP", out), "0\n") << ReadWholeFile(out.file("cpack.log"));
    const std::string licence = WithCrLf(ReadWholeFile(kSource + "/LICENSE"));
    // Each zip's sample target: one record, version 512, whose text field
    // says it holds no text yet, as make-store.sh makes it.
    std::string store(6331, '\0');
    store[1] = 2;
    store[1297] = 13;
    store.replace(1298, 13, "(no text yet)");
#ifdef ROTLINE_EXE
    {
        // 8.3 names, the archive's own too, all at the top level.
        std::string zip = out.file("ROTLN10.ZIP");
        ASSERT_TRUE(FileExists(zip));
        ScratchDir unpacked;
        ASSERT_EQ(Unzipped(zip, unpacked), "ok\n");
        EXPECT_EQ(Tree(unpacked.path()),
                  (std::set<std::string>{"FILE_ID.DIZ", "LICENSE.TXT", "ROTLINE.EXE", "ROTLINE.LST",
                                         "ROTLINE.TXT", "STORE.DAT"}));
        EXPECT_TRUE(ReadWholeFile(unpacked.file("STORE.DAT")) == store);
        EXPECT_TRUE(ReadWholeFile(unpacked.file("ROTLINE.EXE")) == ReadWholeFile(ROTLINE_EXE));
        {
            // The manual's first run, straight from the archive: RL names the
            // archive's own directory, where the sample STORE.DAT is.
            ScratchDir run;
            ASSERT_EQ(Unzipped(zip, run), "ok\n");
            EXPECT_EQ(ShellOutput("DOSRL='C:\\' " + kSource + "/examples/dosbox-run.sh " +
                                  ShellQuoted(run.path()) + " >/dev/null 2>&1; echo $?"),
                      "0\n");
            EXPECT_EQ(SlotText(ReadWholeFile(run.file("STORE.DAT"))),
                      "Remember to lock your screen when you leave your desk.");
        }
        EXPECT_EQ(ReadWholeFile(unpacked.file("ROTLINE.LST")),
                  ReadWholeFile(kSource + "/examples/ROTLINE.LST"));
        EXPECT_EQ(ReadWholeFile(unpacked.file("LICENSE.TXT")), licence);
        // The manual: read as code page 437 it is the manual's text, with CR LF.
        std::string manual = ReadWholeFile(unpacked.file("ROTLINE.TXT"));
        EXPECT_EQ(CrLfFault(manual), "");
        EXPECT_EQ(ShellOutput("iconv -f CP437 -t UTF-8 " +
                              ShellQuoted(unpacked.file("ROTLINE.TXT")) + " | tr -d '\\r'"),
                  ReadWholeFile(kSource + "/doc/rotline-dos.txt"));
        for (const char* says : {"The rotline developers", "MIT licence", "LICENSE.TXT", "History"})
            EXPECT_NE(manual.find(says), std::string::npos) << "ROTLINE.TXT does not say " << says;
        // What a BBS shows of the archive: at most 10 lines of 45 characters.
        std::string diz = ReadWholeFile(unpacked.file("FILE_ID.DIZ"));
        EXPECT_EQ(CrLfFault(diz), "");
        std::istringstream lines(diz);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); count++)
            EXPECT_LE(line.size(), 46u) << line; // and its CR
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, 10u);
    }
#endif
#ifdef ROTLINE_WIN_EXE
    {
        std::string zip = out.file("rotline-1.0-win64.ZIP");
        ASSERT_TRUE(FileExists(zip));
        ScratchDir unpacked;
        ASSERT_EQ(Unzipped(zip, unpacked), "ok\n");
        EXPECT_EQ(Tree(unpacked.path()),
                  (std::set<std::string>{"LICENSE.TXT", "README.TXT", "ROTLINE.LST", "STORE.DAT",
                                         "rotline.cmd", "rotline.exe"}));
        EXPECT_TRUE(ReadWholeFile(unpacked.file("STORE.DAT")) == store);
        EXPECT_EQ(ReadWholeFile(unpacked.file("ROTLINE.LST")),
                  WithCrLf(ShellOutput("tr -d '\\r' <" +
                                       ShellQuoted(kSource + "/examples/ROTLINE.LST"))));
        std::string exe = ReadWholeFile(unpacked.file("rotline.exe"));
        EXPECT_TRUE(exe == ReadWholeFile(ROTLINE_WIN_EXE));
        EXPECT_EQ(exe.find(".debug"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(unpacked.file("LICENSE.TXT")), licence);
        EXPECT_EQ(ReadWholeFile(unpacked.file("rotline.cmd")),
                  WithCrLf(ShellOutput("tr -d '\\r' <" +
                                       ShellQuoted(kSource + "/examples/rotline.cmd"))));
        std::string readme = ReadWholeFile(unpacked.file("README.TXT"));
        EXPECT_EQ(CrLfFault(readme), "");
        EXPECT_NE(readme.find("MIT licence"), std::string::npos);
        EXPECT_NE(readme.find("LICENSE.TXT"), std::string::npos);
    }
#endif
}

// A .deb that says it holds the DOS and the Windows programs is not made from
// a tree that builds neither: cpack ends with an error that names them.
TEST(Packages, NoDebIsMadeWithoutTheOtherBuilds) {
    ScratchDir tree, out;
    ASSERT_EQ(ShellOutput("cmake -S " + ShellQuoted(kSource) + " -B " + ShellQuoted(tree.path()) +
                          " -DROTLINE_DOS=OFF -DROTLINE_WIN64=OFF >" + out.file("cmake.log") +
                          " 2>&1; echo $?"),
              "0\n")
        << ReadWholeFile(out.file("cmake.log"));
    EXPECT_NE(Cpack("DEB", out, tree.path()), "0\n");
    const std::string log = ReadWholeFile(out.file("cpack.log"));
    EXPECT_NE(log.find("no .deb is made"), std::string::npos) << log;
    EXPECT_NE(log.find("ROTLINE.EXE"), std::string::npos) << log;
    EXPECT_NE(log.find("rotline.exe"), std::string::npos) << log;
    EXPECT_FALSE(FileExists(out.file("rotline_1.0_amd64.deb")));
}
