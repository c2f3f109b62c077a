// Measures rotline against the commands it is compared with, side by side:
// each pair runs A B A B ... in one loop, so that the machine's noise falls on
// both alike, and each figure is the ratio of the two medians. Prints one table
// with every ratio and its goal, and writes it as Markdown.
//
//   rotbench --rotline FILE --reference FILE --script FILE --shm DIR --disk DIR
//            [--dos-exe FILE] [--rounds N] [--results FILE]
//
// --rotline is the stripped release program; every run works on a copy of it
// in its own scratch directory, which the run rewrites as it stores the index.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRecordSize = 6331;
constexpr int kTextSlot = 1297;

[[noreturn]] void Die(const std::string& what) {
    fprintf(stderr, "rotbench: %s\n", what.c_str());
    exit(1);
}

struct Options {
    std::string rotline, reference, script, shm, disk, dosExe, results;
    int rounds = 41;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string*> text = {
        {"--rotline", &o.rotline}, {"--reference", &o.reference}, {"--script", &o.script},
        {"--shm", &o.shm},         {"--disk", &o.disk},           {"--dos-exe", &o.dosExe},
        {"--results", &o.results}};
    for (int i = 1; i < argc; i++) {
        std::string key = argv[i];
        if (i + 1 >= argc)
            Die("no value after " + key);
        std::string value = argv[++i];
        if (key == "--rounds")
            o.rounds = atoi(value.c_str());
        else if (text.count(key))
            *text[key] = value;
        else
            Die("unknown option " + key);
    }
    if (o.rotline.empty() || o.reference.empty() || o.script.empty() || o.shm.empty() ||
        o.disk.empty())
        Die("--rotline, --reference, --script, --shm and --disk are needed");
    if (o.rounds < 5)
        Die("--rounds must be at least 5");
    return o;
}

// ---- files ------------------------------------------------------------------

void MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        Die("cannot create " + path + ": " + strerror(errno));
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
        Die("cannot write " + path);
    chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        Die("cannot read " + path);
    std::string bytes;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        bytes.append(block, n);
    fclose(f);
    return bytes;
}

off_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        Die("cannot stat " + path);
    return st.st_size;
}

void CopyExecutable(const std::string& from, const std::string& to) {
    WriteFile(to, ReadFile(from), 0755);
}

std::string UsableLine(long n) {
    char line[64];
    snprintf(line, sizeof line, "Line %06ld of the rotation, a sample text", n);
    return line;
}

// A list of `lines` lines, one in `every` of them usable and the rest comments,
// written in pieces so that the harness itself stays small in memory.
long WriteList(const std::string& path, long lines, long every) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        Die("cannot write " + path);
    long usable = 0;
    for (long i = 1; i <= lines; i++) {
        if (i % every == 0)
            fprintf(f, "%s\r\n", UsableLine(++usable).c_str());
        else
            fprintf(f, "; comment %07ld, passed over\r\n", i);
    }
    if (fclose(f) != 0)
        Die("cannot write " + path);
    return usable;
}

void WriteStore(const std::string& dir) {
    std::string record(kRecordSize, '\0');
    record[0] = 0x00;
    record[1] = 0x02; // version 512, little-endian
    WriteFile(dir + "/STORE.DAT", record);
}

std::string StoredText(const std::string& dir) {
    std::string record = ReadFile(dir + "/STORE.DAT");
    if (record.size() < kRecordSize)
        Die("STORE.DAT in " + dir + " is short");
    return record.substr(kTextSlot + 1, static_cast<unsigned char>(record[kTextSlot]));
}

// ---- running ----------------------------------------------------------------

struct Command {
    std::string label;
    std::string cwd;
    std::vector<std::string> argv; // argv[0] is the file run
};

struct Sample {
    double ms;
    long maxRssKb;
};

Sample RunOnce(const Command& c) {
    std::vector<std::string> envStore = {"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C",
                                         "RL=" + c.cwd};
    std::vector<char*> argv, envp;
    for (const std::string& a : c.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid < 0)
        Die("fork failed");
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(c.cwd.c_str()) != 0)
            _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        close(null);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid)
        Die("wait4 failed");
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die(c.label + " did not end with exit code 0 (status " + std::to_string(status) + ")");
    double ms = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    return {ms, usage.ru_maxrss};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    double at = q * (v.size() - 1);
    size_t lo = static_cast<size_t>(at);
    size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - lo);
}

struct Side {
    std::vector<double> ms;
    std::vector<double> rssKb;
    double median() const {
        return Median(ms);
    }
    double rss() const {
        return Median(rssKb);
    }
};

struct Pair {
    Side a, b;
    std::vector<double> ratios; // b / a, round by round
};

// A B C A B C ...: warm-up rounds first, then `rounds` measured ones, so that
// every figure taken from one group compares runs made side by side.
std::vector<Side> RunGroup(const std::vector<Command>& commands, int rounds) {
    fprintf(stderr, " ");
    for (const Command& c : commands)
        fprintf(stderr, " [%s]", c.label.c_str());
    fprintf(stderr, " x %d\n", rounds);
    for (int i = 0; i < 3; i++)
        for (const Command& c : commands)
            RunOnce(c);
    std::vector<Side> sides(commands.size());
    for (int i = 0; i < rounds; i++)
        for (size_t c = 0; c < commands.size(); c++) {
            Sample s = RunOnce(commands[c]);
            sides[c].ms.push_back(s.ms);
            sides[c].rssKb.push_back(static_cast<double>(s.maxRssKb));
        }
    return sides;
}

Pair PairOf(const std::vector<Side>& sides, size_t a, size_t b) {
    Pair p{sides[a], sides[b], {}};
    for (size_t i = 0; i < p.a.ms.size(); i++)
        p.ratios.push_back(p.b.ms[i] / p.a.ms[i]);
    return p;
}

// ---- the table --------------------------------------------------------------

struct Row {
    std::string what, against, figure, spread, goal;
    bool hasGoal;
    bool met;
};

std::string Format(const char* format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

std::string Times(double ratio) {
    return Format("%.2fx", ratio);
}

std::string Spread(const Pair& p, bool inverse) {
    std::vector<double> r = p.ratios;
    if (inverse)
        for (double& x : r)
            x = 1 / x;
    return Format("%.2f", Quantile(r, 0.25)) + "-" + Format("%.2f", Quantile(r, 0.75));
}

std::string Ms(double ms) {
    return ms < 10 ? Format("%.2f ms", ms) : Format("%.1f ms", ms);
}

std::string Markdown(const std::vector<Row>& rows) {
    std::string out = "| what | compared with | figure | per-round ratios (middle half) | goal | "
                      "met |\n|---|---|---|---|---|---|\n";
    for (const Row& r : rows)
        out += "| " + r.what + " | " + r.against + " | " + r.figure + " | " + r.spread + " | " +
               r.goal + " | " + (r.hasGoal ? (r.met ? "yes" : "**no**") : "-") + " |\n";
    return out;
}

std::string Machine() {
    std::string cpu = "unknown CPU";
    std::string info = ReadFile("/proc/cpuinfo");
    size_t at = info.find("model name");
    if (at != std::string::npos) {
        size_t colon = info.find(':', at), end = info.find('\n', at);
        cpu = info.substr(colon + 2, end - colon - 2);
    }
    struct utsname u;
    uname(&u);
    return cpu + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs, Linux " + u.release;
}

} // namespace

int main(int argc, char** argv) {
    Options o = ParseOptions(argc, argv);
    MakeDirectory(o.shm);
    MakeDirectory(o.disk);

    // One scratch directory per kind of run, each with its own executable copy.
    struct Scratch {
        std::string dir;
        long usable;
        std::string index;
    };
    auto prepare = [&](const std::string& root, const std::string& name, long lines, long every,
                       const std::string& index) {
        Scratch s{root + "/" + name, 0, index};
        MakeDirectory(s.dir);
        s.usable = WriteList(s.dir + "/ROTLINE.LST", lines, every);
        WriteStore(s.dir);
        CopyExecutable(o.rotline, s.dir + "/rotline");
        return s;
    };
    fprintf(stderr, "rotbench: preparing the lists\n");
    Scratch shm200 = prepare(o.shm, "list200", 200, 1, "100");
    Scratch disk200 = prepare(o.disk, "list200", 200, 1, "100");
    Scratch list1k = prepare(o.shm, "list1k", 1000, 1, "32766");
    Scratch list32k = prepare(o.shm, "list32k", 32765, 1, "32766");
    Scratch list1m = prepare(o.shm, "list1m", 1000000, 100, "32766");

    std::string scriptDir = o.shm + "/script200";
    MakeDirectory(scriptDir);
    WriteList(scriptDir + "/ROTLINE.LST", 200, 1);
    WriteStore(scriptDir);
    WriteFile(scriptDir + "/rotline.idx", "100\n");

    std::string refDir = o.disk + "/reference";
    MakeDirectory(refDir);
    WriteFile(refDir + "/image", std::string(static_cast<size_t>(FileSize(o.rotline)), 'x'));

    auto rotline = [](const Scratch& s) {
        return Command{
            "rotline " + s.index + " (" + s.dir + ")", s.dir, {s.dir + "/rotline", s.index}};
    };
    auto wc = [](const Scratch& s) {
        return Command{"wc -l", s.dir, {"/usr/bin/wc", "-l", s.dir + "/ROTLINE.LST"}};
    };
    Command trueCmd{"/bin/true", o.shm, {"/bin/true"}};
    Command reference{"durable copy", refDir, {o.reference, refDir + "/image", refDir}};
    // The script is given the index like rotline is: it is reset before each run.
    Command script{"sh script", scriptDir, {"/bin/sh", o.script, "100"}};

    int rounds = o.rounds;
    int longRounds = std::max(5, rounds / 3);
    fprintf(stderr, "rotbench: measuring\n");
    std::vector<Side> tmpfs = RunGroup({trueCmd, rotline(shm200), script}, rounds);
    Pair start = PairOf(tmpfs, 0, 1), scripted = PairOf(tmpfs, 1, 2);
    Pair disk = PairOf(RunGroup({reference, rotline(disk200)}, rounds), 0, 1);
    std::vector<Side> lists = RunGroup(
        {wc(list1k), rotline(list1k), wc(list32k), rotline(list32k), wc(list1m), rotline(list1m)},
        longRounds);
    Pair k1 = PairOf(lists, 0, 1), k32 = PairOf(lists, 2, 3), m1 = PairOf(lists, 4, 5);

    // Each run must have done the job, or its time means nothing.
    struct Check {
        const Scratch* s;
        std::string line;
    } checks[] = {{&shm200, UsableLine(100)},
                  {&disk200, UsableLine(100)},
                  {&list1k, UsableLine(1)},
                  {&list32k, UsableLine(1)},
                  {&list1m, UsableLine(1)}};
    for (const Check& c : checks)
        if (StoredText(c.s->dir) != c.line)
            Die("the target record in " + c.s->dir + " does not hold \"" + c.line + "\"");
    if (StoredText(scriptDir) != UsableLine(100))
        Die("the script did not write line 100");

    std::vector<Row> rows;
    double r = start.b.median() / start.a.median();
    rows.push_back({"one run, 200-line list, index 100, on tmpfs (" + Ms(start.b.median()) + ")",
                    "`/bin/true` (" + Ms(start.a.median()) + ")", Times(r), Spread(start, false),
                    "at most 1.5x", true, r <= 1.5});
    r = disk.b.median() / disk.a.median();
    rows.push_back({"the same run on disk, durable executable update (" + Ms(disk.b.median()) + ")",
                    "copy a file of the executable's size, fsync, rename, fsync the directory (" +
                        Ms(disk.a.median()) + ")",
                    Times(r), Spread(disk, false), "at most 1.5x", true, r <= 1.5});
    r = scripted.b.median() / scripted.a.median();
    rows.push_back({"the same job as a POSIX sh script: awk, dd, a state file (" +
                        Ms(scripted.b.median()) + ")",
                    "rotline (" + Ms(scripted.a.median()) + ")", "rotline " + Times(r) + " faster",
                    Spread(scripted, false), "rotline at least 6x faster", true, r >= 6});

    struct Big {
        const char* name;
        const Scratch* s;
        const Pair* p;
        long lines;
    } bigs[] = {{"1,000 usable lines", &list1k, &k1, 1000},
                {"32,765 usable lines", &list32k, &k32, 32765},
                {"1,000,000 lines, 1 in 100 usable", &list1m, &m1, 1000000}};
    std::vector<double> mibs, times;
    for (const Big& b : bigs) {
        double mib = FileSize(b.s->dir + "/ROTLINE.LST") / 1048576.0;
        double ratio = b.p->b.median() / b.p->a.median();
        mibs.push_back(mib);
        times.push_back(b.p->b.median());
        bool isMillion = b.lines == 1000000;
        rows.push_back({std::string("whole list read, ") + b.name + ", " + Format("%.1f MiB", mib) +
                            ", index 32766 (" + Ms(b.p->b.median()) + ")",
                        "`wc -l` on the same file (" + Ms(b.p->a.median()) + ")", Times(ratio),
                        Spread(*b.p, false), isMillion ? "at most 2x" : "report", isMillion,
                        ratio <= 2});
    }
    // The time each further MiB adds, from one list to the next larger one: the
    // larger step may cost no more per MiB than the smaller one did.
    double smallStep = (times[1] - times[0]) / (mibs[1] - mibs[0]);
    double largeStep = (times[2] - times[1]) / (mibs[2] - mibs[1]);
    rows.push_back({"growth: ms per further MiB from 32,765 to 1,000,000 lines (" +
                        Format("%.2f", largeStep) + ")",
                    "the same from 1,000 to 32,765 lines (" + Format("%.2f", smallStep) + ")",
                    Times(largeStep / smallStep), "-", "linear (at most 1.5x)", true,
                    largeStep / smallStep <= 1.5});

    double trueKb = start.a.rss();
    struct Memory {
        const char* name;
        const Side* side;
    } memories[] = {{"200-line list, tmpfs", &start.b},
                    {"200-line list, disk", &disk.b},
                    {"1,000 lines", &k1.b},
                    {"32,765 lines", &k32.b},
                    {"1,000,000 lines", &m1.b}};
    for (const Memory& m : memories) {
        rows.push_back({std::string("peak memory (max RSS), ") + m.name + ", " +
                            Format("%.0f KiB", m.side->rss()),
                        "`/bin/true` (" + Format("%.0f KiB", trueKb) + ")",
                        Times(m.side->rss() / trueKb), "-", "report", false, true});
    }
    // Flat in the list's size: the largest list against the smallest, both on
    // tmpfs (the disk run's figure differs by what the file system maps, not
    // by the list).
    double growth = m1.b.rss() / start.b.rss();
    rows.push_back({"peak memory, 1,000,000-line list against the 200-line list", "", Times(growth),
                    "-", "flat (at most 1.1x)", true, growth <= 1.1});

    rows.push_back({"size of `rotline`, stripped", "",
                    Format("%.0f bytes", static_cast<double>(FileSize(o.rotline))), "-", "report",
                    false, true});
    if (!o.dosExe.empty()) {
        double size = static_cast<double>(FileSize(o.dosExe));
        rows.push_back({"size of `ROTLINE.EXE`", "", Format("%.0f bytes", size), "-",
                        "at most 16 KiB (16384 bytes)", true, size <= 16384});
    } else {
        rows.push_back({"size of `ROTLINE.EXE`", "", "not built", "-",
                        "at most 16 KiB (16384 bytes)", true, false});
    }

    std::string table = Markdown(rows);
    time_t now = time(nullptr);
    char when[32];
    strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", gmtime(&now));
    std::string report = "Measured " + std::string(when) + " on " + Machine() + "; " +
                         std::to_string(rounds) + " rounds in each interleaved group (" +
                         std::to_string(longRounds) +
                         " for the 1,000,000-line list), ratios of medians.\n\n" + table;
    printf("%s", report.c_str());
    if (!o.results.empty())
        WriteFile(o.results, report);
    return 0;
}
