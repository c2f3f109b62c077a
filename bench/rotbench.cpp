// Measures rotline against the commands it is compared with, side by side:
// each group runs A B C A B C ... in one loop, so that the machine's noise
// falls on all alike, and each figure is the ratio of two medians. Prints one
// table with every ratio and its goal, and writes it as Markdown.
//
//   rotbench --rotline FILE --reference FILE --script FILE --shm DIR --disk DIR
//            [--dos-exe FILE --dos-times FILE --dos-idle FILE] [--rounds N]
//            [--results FILE]
//
// --rotline is the stripped release program; every run works on a copy of it
// in its own scratch directory, which the run rewrites as it stores the index.
// --reference is bench/rawref.c built: the same job with raw system calls.
// --dos-times is the test suite's TIMES.EXE and --dos-idle a DOS program that
// does nothing but start and end, for the run of ROTLINE.EXE under DOSBox.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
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
    std::string rotline, reference, script, shm, disk, dosExe, dosTimes, dosIdle, results;
    int rounds = 41;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string*> text = {
        {"--rotline", &o.rotline},    {"--reference", &o.reference},
        {"--script", &o.script},      {"--shm", &o.shm},
        {"--disk", &o.disk},          {"--dos-exe", &o.dosExe},
        {"--dos-times", &o.dosTimes}, {"--dos-idle", &o.dosIdle},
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

// The argument and environment vectors of a run of c, as execve takes them:
// a fixed environment with RL naming the directory of the run.
struct Invocation {
    std::vector<std::string> env;
    std::vector<char*> argv, envp;
    explicit Invocation(const Command& c)
        : env{"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C", "RL=" + c.cwd} {
        for (const std::string& a : c.argv)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// Starts c in its directory, standard input and output on /dev/null, traced:
// it stops at its exec and at its exit for the tracer.
pid_t LaunchTraced(const Command& c) {
    Invocation run(c);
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
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(125);
        execve(run.argv[0], run.argv.data(), run.envp.data());
        _exit(127);
    }
    return pid;
}

void CheckEnd(const Command& c, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die(c.label + " did not end with exit code 0 (status " + std::to_string(status) + ")");
}

// The wall time of one run, started to reaped, in milliseconds. The run is
// started with posix_spawn, which does not copy the harness's own address
// space as fork would: that copy is no cost of the program measured.
double RunOnce(const Command& c) {
    Invocation run(c);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawn(&pid, run.argv[0], &actions, nullptr, run.argv.data(), run.envp.data()) != 0)
        Die("cannot start " + c.label);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        Die("waitpid failed");
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    CheckEnd(c, status);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

long StatusField(pid_t pid, const char* name) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find(std::string("\n") + name + ":");
    if (at == std::string::npos)
        Die(std::string("no ") + name + " in /proc/" + std::to_string(pid) + "/status");
    return atol(status.c_str() + at + strlen(name) + 2);
}

// The peak resident memory of one run in KiB: the high-water mark of the
// program's own address space, read when it is about to exit. (A child's
// ru_maxrss would also count the copy of the parent that the fork made.)
long PeakKibOnce(const Command& c) {
    pid_t pid = LaunchTraced(c);
    int status = 0;
    long peak = -1;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        Die(c.label + " did not stop at its exec");
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        if (waitpid(pid, &status, 0) != pid)
            Die("waitpid failed");
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            peak = StatusField(pid, "VmHWM");
        else
            signal = WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    CheckEnd(c, status);
    if (peak < 0)
        Die(c.label + " ended without its exit being seen");
    return peak;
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
    double median() const {
        return Median(ms);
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
        for (size_t c = 0; c < commands.size(); c++)
            sides[c].ms.push_back(RunOnce(commands[c]));
    return sides;
}

// The median peak of a few runs: it hardly varies.
double PeakKib(const Command& c) {
    std::vector<double> peaks;
    for (int i = 0; i < 5; i++)
        peaks.push_back(static_cast<double>(PeakKibOnce(c)));
    return Median(peaks);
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

// ---- DOSBox ------------------------------------------------------------------

// One DOSBox session at fixed cycles in drive: runs batch, within 120 seconds.
void RunDosBox(const std::string& drive, const std::string& home, const std::string& batch) {
    WriteFile(drive + "/TEST.BAT", batch);
    std::string conf = home + "/bench.conf";
    WriteFile(conf, "[sdl]\nfullscreen=false\nautolock=false\n"
                    "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
                    "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 3000\n"
                    "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
                    "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
                    "[midi]\nmpu401=none\nmididevice=none\n"
                    "[dos]\nxms=false\nems=false\numb=false\n"
                    "[autoexec]\nmount c \"" +
                        drive + "\"\nc:\ncall TEST.BAT\nexit\n");
    pid_t pid = fork();
    if (pid < 0)
        Die("fork failed");
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(home.c_str()) != 0)
            _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        alarm(120); // a program that hangs keeps DOSBox alive
        execl("/usr/bin/dosbox", "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("DOSBox failed or did not end in time");
}

// "<ticks> <count> <exit code>" as TIMES.EXE wrote it: the ticks.
double TimesTicks(const std::string& path, int count) {
    std::string text = ReadFile(path);
    long ticks = -1, runs = -1;
    if (sscanf(text.c_str(), "%ld %ld", &ticks, &runs) != 2 || runs != count)
        Die(path + " holds \"" + text + "\"");
    return static_cast<double>(ticks);
}

struct DosFigures {
    double rotlineTicks, idleTicks; // medians over the sessions, for `runs` runs each
    int runs, sessions;
    // One run each: 39,999 comment lines, then the usable one (read to the end
    // and wrapped); 40,000 counted lines, to line 32,766. Their bytes read.
    double skippedTicks, countedTicks, skippedBytes, countedBytes;
};

// The two lists of the skipped-line figure, of lines of one length.
std::string SkippedLinesList() {
    std::string list;
    for (int i = 0; i < 39999; i++)
        list += "; comment line " + std::to_string(100000 + i) + "\r\n";
    return list + "the usable line\r\n";
}

std::string CountedLinesList() {
    std::string list;
    for (int i = 0; i < 40000; i++)
        list += "counted line " + std::to_string(100000 + i) + "\r\n";
    return list;
}

DosFigures MeasureDos(const Options& o, const std::string& root) {
    DosFigures f{0, 0, 100, 3, 0, 0, 0, 0}; // 100 runs a session: a hundredth of a tick
    std::string drive = root + "/dos", home = root + "/dos-home";
    MakeDirectory(drive);
    MakeDirectory(home);
    CopyExecutable(o.dosTimes, drive + "/TIMES.EXE");
    CopyExecutable(o.dosIdle, drive + "/IDLE.EXE");
    WriteList(drive + "/ROTLINE.LST", 200, 1);
    const std::string skippedList = SkippedLinesList(), countedList = CountedLinesList();
    WriteFile(drive + "/SKIPPED.LST", skippedList);
    WriteFile(drive + "/COUNTED.LST", countedList);
    f.skippedBytes = static_cast<double>(skippedList.size());
    f.countedBytes =
        static_cast<double>(countedList.find("counted line " + std::to_string(100000 + 32766)));
    std::vector<double> rotline, idle, skipped, counted;
    for (int i = 0; i < f.sessions; i++) {
        CopyExecutable(o.dosExe, drive + "/ROTLINE.EXE");
        WriteStore(drive);
        // The runs on the two long lists in a folder of their own, with their own target.
        MakeDirectory(drive + "/L");
        WriteStore(drive + "/L");
        unlink((drive + "/R.TIM").c_str());
        unlink((drive + "/N.TIM").c_str());
        unlink((drive + "/S.TIM").c_str());
        unlink((drive + "/C.TIM").c_str());
        std::string n = std::to_string(f.runs);
        RunDosBox(drive, home,
                  "@ECHO OFF\r\nSET RL=C:\\\r\nTIMES R " + n + " ROTLINE.EXE 100\r\nTIMES N " + n +
                      " IDLE.EXE\r\nSET RL=C:\\L\r\nCOPY SKIPPED.LST L\\ROTLINE.LST\r\nCD L\r\n"
                      "\\TIMES.EXE \\S 1 \\ROTLINE.EXE 2\r\nCOPY \\COUNTED.LST ROTLINE.LST\r\n"
                      "\\TIMES.EXE \\C 1 \\ROTLINE.EXE 32766\r\nCD \\\r\n");
        rotline.push_back(TimesTicks(drive + "/R.TIM", f.runs));
        idle.push_back(TimesTicks(drive + "/N.TIM", f.runs));
        skipped.push_back(TimesTicks(drive + "/S.TIM", 1));
        counted.push_back(TimesTicks(drive + "/C.TIM", 1));
        if (StoredText(drive) != UsableLine(100))
            Die("ROTLINE.EXE did not write line 100 under DOSBox");
    }
    f.rotlineTicks = Median(rotline);
    f.idleTicks = Median(idle);
    f.skippedTicks = Median(skipped);
    f.countedTicks = Median(counted);
    return f;
}

std::string LoadAverage() {
    std::string load = ReadFile("/proc/loadavg");
    std::istringstream in(load);
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " / " + five + " / " + fifteen;
}

} // namespace

int main(int argc, char** argv) {
    Options o = ParseOptions(argc, argv);
    MakeDirectory(o.shm);
    MakeDirectory(o.disk);
    std::string loadBefore = LoadAverage();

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
    // The reference's places: the same list, and an image of rotline's size to rewrite.
    Scratch shmRef = prepare(o.shm, "reference", 200, 1, "100");
    Scratch shmRange = prepare(o.shm, "reference-range", 200, 1, "100");
    Scratch diskRef = prepare(o.disk, "reference", 200, 1, "100");

    std::string scriptDir = o.shm + "/script200";
    MakeDirectory(scriptDir);
    WriteList(scriptDir + "/ROTLINE.LST", 200, 1);
    WriteStore(scriptDir);
    WriteFile(scriptDir + "/rotline.idx", "100\n");

    auto rotline = [](const Scratch& s) {
        return Command{
            "rotline " + s.index + " (" + s.dir + ")", s.dir, {s.dir + "/rotline", s.index}};
    };
    // option: nullptr, --durable or --copy-range.
    auto reference = [&](const Scratch& s, const char* option) {
        Command c{
            "raw reference (" + s.dir + ")", s.dir, {o.reference, s.index, s.dir + "/rotline"}};
        if (option != nullptr)
            c.argv.push_back(option);
        return c;
    };
    // The list of every usable line, which writes nothing but its lines.
    auto listing = [](const Scratch& s) {
        return Command{"rotline --list (" + s.dir + ")", s.dir, {s.dir + "/rotline", "--list"}};
    };
    auto wc = [](const Scratch& s) {
        return Command{"wc -l", s.dir, {"/usr/bin/wc", "-l", s.dir + "/ROTLINE.LST"}};
    };
    Command trueCmd{"/bin/true", o.shm, {"/bin/true"}};
    // The script is given the index like rotline is: it is reset before each run.
    Command script{"sh script", scriptDir, {"/bin/sh", o.script, "100"}};

    int rounds = o.rounds;
    int longRounds = std::max(5, rounds / 3);
    fprintf(stderr, "rotbench: measuring\n");
    std::vector<Side> tmpfs = RunGroup({trueCmd, rotline(shm200), reference(shmRef, nullptr),
                                        script, reference(shmRange, "--copy-range")},
                                       rounds);
    Pair start = PairOf(tmpfs, 0, 1), raw = PairOf(tmpfs, 2, 1), scripted = PairOf(tmpfs, 1, 3);
    Pair ranged = PairOf(tmpfs, 4, 1);
    Pair disk = PairOf(RunGroup({reference(diskRef, "--durable"), rotline(disk200)}, rounds), 0, 1);
    std::vector<Side> lists = RunGroup({wc(list1k), rotline(list1k), wc(list32k), rotline(list32k),
                                        wc(list1m), rotline(list1m), listing(list1m)},
                                       longRounds);
    Pair k1 = PairOf(lists, 0, 1), k32 = PairOf(lists, 2, 3), m1 = PairOf(lists, 4, 5);
    Pair listed = PairOf(lists, 4, 6);

    fprintf(stderr, "rotbench: peak memory\n");
    double trueKib = PeakKib(trueCmd);
    double refKib = PeakKib(reference(shmRef, nullptr));
    struct Memory {
        const char* name;
        Command command;
        double kib;
    } memories[] = {{"200-line list, tmpfs", rotline(shm200), 0},
                    {"200-line list, disk", rotline(disk200), 0},
                    {"1,000 lines", rotline(list1k), 0},
                    {"32,765 lines", rotline(list32k), 0},
                    {"1,000,000 lines", rotline(list1m), 0},
                    {"--list of the 1,000,000 lines", listing(list1m), 0}};
    for (Memory& m : memories)
        m.kib = PeakKib(m.command);

    DosFigures dos{};
    bool haveDos = !o.dosExe.empty() && !o.dosTimes.empty() && !o.dosIdle.empty();
    if (haveDos) {
        fprintf(stderr, "rotbench: ROTLINE.EXE under DOSBox\n");
        dos = MeasureDos(o, o.disk);
    }
    std::string loadAfter = LoadAverage();

    // Each run must have done the job, or its time means nothing.
    struct Check {
        const Scratch* s;
        std::string line;
    } checks[] = {{&shm200, UsableLine(100)},   {&disk200, UsableLine(100)},
                  {&shmRef, UsableLine(100)},   {&diskRef, UsableLine(100)},
                  {&shmRange, UsableLine(100)}, {&list1k, UsableLine(1)},
                  {&list32k, UsableLine(1)},    {&list1m, UsableLine(1)}};
    for (const Check& c : checks)
        if (StoredText(c.s->dir) != c.line)
            Die("the target record in " + c.s->dir + " does not hold \"" + c.line + "\"");
    if (StoredText(scriptDir) != UsableLine(100))
        Die("the script did not write line 100");

    std::vector<Row> rows;
    double r = start.b.median() / start.a.median();
    rows.push_back({"one run, 200-line list, index 100, on tmpfs (" + Ms(start.b.median()) + ")",
                    "`/bin/true` (" + Ms(start.a.median()) + ")", Times(r), Spread(start, false),
                    "at most 0.75x", true, r <= 0.75});
    r = raw.b.median() / raw.a.median();
    rows.push_back({"the same run",
                    "the same job with raw system calls, no C library (" + Ms(raw.a.median()) + ")",
                    Times(r), Spread(raw, false), "at most 1.5x", true, r <= 1.5});
    r = ranged.b.median() / ranged.a.median();
    rows.push_back({"the same run",
                    "the raw reference, its copy made by the kernel (copy_file_range) (" +
                        Ms(ranged.a.median()) + ")",
                    Times(r), Spread(ranged, false), "report", false, true});
    r = scripted.b.median() / scripted.a.median();
    rows.push_back({"the same job as a POSIX sh script: awk, dd, a state file (" +
                        Ms(scripted.b.median()) + ")",
                    "rotline (" + Ms(scripted.a.median()) + ")", "rotline " + Times(r) + " faster",
                    Spread(scripted, false), "rotline at least 6x faster", true, r >= 6});
    r = disk.b.median() / disk.a.median();
    rows.push_back(
        {"the same run on disk, its line and its image made durable (" + Ms(disk.b.median()) + ")",
         "the raw reference with the same three syncs, on the same disk (" + Ms(disk.a.median()) +
             ")",
         Times(r), Spread(disk, false), "at most 1.3x", true, r <= 1.3});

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
                        Spread(*b.p, false), isMillion ? "at most 1.5x" : "report", isMillion,
                        ratio <= 1.5});
    }
    r = listed.b.median() / listed.a.median();
    rows.push_back({"`--list` of the 1,000,000-line list, every usable line written out (" +
                        Ms(listed.b.median()) + ")",
                    "`wc -l` on the same file (" + Ms(listed.a.median()) + ")", Times(r),
                    Spread(listed, false), "report", false, true});
    // The time each further MiB adds, from one list to the next larger one: the
    // larger step may cost no more per MiB than the smaller one did.
    double smallStep = (times[1] - times[0]) / (mibs[1] - mibs[0]);
    double largeStep = (times[2] - times[1]) / (mibs[2] - mibs[1]);
    rows.push_back({"growth: ms per further MiB from 32,765 to 1,000,000 lines (" +
                        Format("%.2f", largeStep) + ")",
                    "the same from 1,000 to 32,765 lines (" + Format("%.2f", smallStep) + ")",
                    Times(largeStep / smallStep), "-", "linear (at most 1.5x)", true,
                    largeStep / smallStep <= 1.5});

    for (const Memory& m : memories) {
        bool first = &m == &memories[0];
        rows.push_back(
            {std::string("peak memory (VmHWM), ") + m.name + ", " + Format("%.0f KiB", m.kib),
             "`/bin/true` (" + Format("%.0f KiB", trueKib) + ")", Times(m.kib / trueKib), "-",
             first ? "at most 0.5x" : "report", first, m.kib / trueKib <= 0.5});
    }
    rows.push_back({"peak memory of the raw reference, " + Format("%.0f KiB", refKib), "", "-", "-",
                    "report", false, true});
    // Flat in the list's size: the largest list against the smallest, both on
    // tmpfs (the disk run's figure differs by what the file system maps, not
    // by the list).
    double growth = memories[4].kib / memories[0].kib;
    rows.push_back({"peak memory, 1,000,000-line list against the 200-line list", "", Times(growth),
                    "-", "flat (at most 1.1x)", true, growth <= 1.1});
    growth = memories[5].kib / memories[0].kib;
    rows.push_back({"peak memory, `--list` of the 1,000,000-line list against a run on the "
                    "200-line list",
                    "", Times(growth), "-", "flat (at most 1.1x)", true, growth <= 1.1});

    if (haveDos) {
        double perRun = dos.rotlineTicks / dos.runs;
        rows.push_back(
            {"one `ROTLINE.EXE` run under DOSBox at 3,000 cycles/ms, 200-line list, index 100 "
             "(median of " +
                 std::to_string(dos.sessions) + " sessions of " + std::to_string(dos.runs) +
                 " runs: " + Format("%.0f", dos.rotlineTicks) + " BIOS ticks)",
             "a DOS program that does nothing (" + Format("%.0f", dos.idleTicks) + " ticks for " +
                 std::to_string(dos.runs) + " runs)",
             Format("%.2f ticks", perRun) + " (" + Format("%.0f ms", perRun * 54.925) + ")", "-",
             "under 1 tick; timing the delay alone takes 1 to 2", true, perRun < 1});
        double perByte =
            (dos.skippedTicks / dos.skippedBytes) / (dos.countedTicks / dos.countedBytes);
        rows.push_back(
            {"a skipped line's bytes under DOSBox at 3,000 cycles/ms: 39,999 comment lines and "
             "the usable one last (" +
                 Format("%.0f", dos.skippedTicks) + " ticks)",
             "counted lines to line 32,766 (" + Format("%.0f", dos.countedTicks) + " ticks)",
             Times(perByte) + " per byte", "-", "at most 1.1x", true, perByte <= 1.1});
    } else {
        rows.push_back({"one `ROTLINE.EXE` run under DOSBox", "", "not measured", "-",
                        "under 1 tick", true, false});
    }

    rows.push_back({"size of `rotline`, stripped", "",
                    Format("%.0f bytes", static_cast<double>(FileSize(o.rotline))), "-", "report",
                    false, true});
    rows.push_back({"size of the raw reference, stripped", "",
                    Format("%.0f bytes", static_cast<double>(FileSize(o.reference))), "-", "report",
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
    std::string report = "Measured " + std::string(when) + " on " + Machine() + "; load average " +
                         loadBefore + " before and " + loadAfter + " after; " +
                         std::to_string(rounds) + " rounds in each interleaved group (" +
                         std::to_string(longRounds) +
                         " for the lists read whole), ratios of medians.\n\n" + table;
    printf("%s", report.c_str());
    if (!o.results.empty())
        WriteFile(o.results, report);
    return 0;
}
