/*
 * Runs a list of DOS batch lines on a real FreeDOS kernel in QEMU and brings the resulting files
 * back to the host. Run writes the lines to TEST.BAT, and BootOnce builds fresh disk images from
 * the host directories with mtools, starts QEMU as a child process and polls it until it ends or a
 * deadline passes. Bytes in the serial output file are the guest's only sign of progress, and they
 * decide whether a silent boot is retried and when the monitor command is sent. The images are
 * copied back only after a power-off, when QEMU no longer holds them.
 */
#include "freedos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/bytes.h"
#include "support/cross_scenario.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQemu = "/usr/bin/qemu-system-i386";
constexpr const char* kMtoolsDir = "/usr/bin/";

// Drive C:, one FAT16 partition of a disk of 60 cylinders of 16 heads and 63
// sectors (30 MiB), behind its partition table.
constexpr uint32_t kCylinders = 60, kHeads = 16, kSectors = 63;
// 60 * 16 * 63 gives 60,480 sectors, of which the partition takes 60,417, the first track of 63
// being left to the partition table.
constexpr uint32_t kDiskSectors = kCylinders * kHeads * kSectors;
constexpr uint32_t kPartitionStart = kSectors;

// mtools takes a byte offset after "@@": 63 * 512 = 32256, so its commands see the partition as if
// it were a disk of its own.
std::string PartitionOf(const std::string& image) {
    return image + "@@" + std::to_string(kPartitionStart * 512);
}

// One mtools command; its own checks off, so that an image made here is taken
// as it is. Returns what it printed.
std::string Mtools(const std::string& command, const std::vector<std::string>& args) {
    RunOptions options;
    options.args = args;
    // With /dev/null as the configuration file, drive settings of the host's user cannot change
    // what a command does.
    options.env = {{"MTOOLS_SKIP_CHECK", "1"}, {"MTOOLSRC", "/dev/null"}};
    options.timeoutSeconds = 60;
    RunResult result = RunProgram(kMtoolsDir + command, options);
    // This failure is not fatal: the caller goes on with whatever was printed, and the test is
    // still marked as failed.
    EXPECT_EQ(result.exitCode, 0) << command << " failed:\n" << result.out;
    return result.out;
}

// Writes a sector number as the three CHS bytes of a partition entry. Sector 63 is cylinder 0,
// head 1, sector 1 (01 01 00); the disk's last, 60479, is cylinder 59, head 15, sector 63 (0F 3F
// 3B).
void PutChs(std::string& entry, size_t at, uint32_t sector) {
    uint32_t cylinder = sector / (kHeads * kSectors);
    uint32_t head = sector / kSectors % kHeads;
    uint32_t s = sector % kSectors + 1;
    entry[at] = static_cast<char>(head);
    // Sectors count from 1 and take the low six bits; bits 8 and 9 of the cylinder go into the top
    // two. They are zero for the 60 cylinders here.
    entry[at + 1] = static_cast<char>((cylinder >> 2 & 0xC0) | s);
    entry[at + 2] = static_cast<char>(cylinder & 0xFF);
}

// The entries of dir, as mtools takes them to copy.
std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir))
        entries.push_back(entry.path().string());
    return entries;
}

void CopyInto(const std::string& image, const std::string& dir) {
    std::vector<std::string> args = {"-s", "-Q", "-i", image};
    std::vector<std::string> entries = EntriesOf(dir);
    // With nothing to copy, "::/" would be left as mcopy's only operand and be taken for the
    // source.
    if (entries.empty())
        return;
    args.insert(args.end(), entries.begin(), entries.end());
    args.push_back("::/");
    Mtools("mcopy", args);
}

// dir made to hold what the image holds, and nothing else.
void CopyOutOf(const std::string& image, const std::string& dir) {
    // Emptied first, so that a file the session deleted does not live on in the host directory.
    for (const std::string& entry : EntriesOf(dir))
        fs::remove_all(entry);
    if (Mtools("mdir", {"-b", "-i", image, "::/"}).empty())
        return;
    Mtools("mcopy", {"-s", "-n", "-i", image, "::/*", dir + "/"});
}

// A hard disk image holding the files of dir in its one partition.
void MakeHardDisk(const std::string& image, const std::string& dir) {
    // Only the first of the four partition entries, at 0x1BE, is filled; the other three stay
    // zero, which means unused.
    std::string mbr(512, '\0');
    std::string entry(16, '\0');
    entry[0] = static_cast<char>(0x80);
    PutChs(entry, 1, kPartitionStart);
    entry[4] = 0x04; // FAT16, fewer than 65,536 sectors
    PutChs(entry, 5, kDiskSectors - 1);
    // The same bounds again as linear numbers, first sector 63 and length 60,417. They must agree
    // with the CHS fields above and with the values given to mformat below.
    PutLittleEndian(entry, 8, kPartitionStart, 4);
    PutLittleEndian(entry, 12, kDiskSectors - kPartitionStart, 4);
    mbr.replace(0x1BE, 16, entry);
    mbr[510] = 0x55;
    mbr[511] = static_cast<char>(0xAA);
    WriteWholeFile(image, mbr);
    // Grows the 512-byte file to the full 30,965,760 bytes, the added part reading as zeros. A
    // failed assertion leaves only this function; Run notices it through HasFatalFailure.
    ASSERT_EQ(truncate(image.c_str(), off_t{kDiskSectors} * 512), 0);
    Mtools("mformat",
           {"-i", PartitionOf(image), "-T", std::to_string(kDiskSectors - kPartitionStart), "-h",
            std::to_string(kHeads), "-s", std::to_string(kSectors), "-H",
            std::to_string(kPartitionStart), "::"});
    CopyInto(PartitionOf(image), dir);
}

// Reads the free space from the last line of mdir's listing. The digits may be grouped with
// blanks, so every digit between the line's start and " bytes free" is gathered: "1 457 664 bytes
// free" gives 1457664.
uint64_t FreeBytes(const std::string& image) {
    std::string listing = Mtools("mdir", {"-i", image, "::/"});
    size_t end = listing.rfind(" bytes free");
    size_t start = listing.rfind('\n', end);
    uint64_t bytes = 0;
    for (size_t i = start == std::string::npos ? 0 : start; i < end; i++)
        if (listing[i] >= '0' && listing[i] <= '9')
            bytes = bytes * 10 + static_cast<uint64_t>(listing[i] - '0');
    return bytes;
}

void MakeFloppy(const std::string& image, const std::string& dir, int kilobytes, bool full) {
    WriteWholeFile(image, "");
    Mtools("mformat", {"-C", "-f", std::to_string(kilobytes), "-i", image, "::"});
    CopyInto(image, dir);
    if (!full)
        return;
    // Measured after the files of dir are in, since they take their clusters first. Free space is
    // a whole number of clusters, so one file of exactly that size uses up the last of them.
    uint64_t room = FreeBytes(image);
    ScratchDir filler;
    WriteWholeFile(filler.file("FILLER.BIN"), std::string(room, 'F'));
    Mtools("mcopy", {"-i", image, filler.file("FILLER.BIN"), "::/"});
    EXPECT_EQ(FreeBytes(image), 0u) << "the floppy is not full";
}

// One command through QEMU's human monitor; what it answered.
std::string Monitor(const std::string& socketPath, const std::string& command) {
    // Each call opens its own connection, so the monitor's greeting and first prompt have to be
    // read before the command is written. An empty answer means that no connection was made.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field holds, so that the zeroed structure always keeps a terminator
    // after the path.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "";
    }
    // Each read gives up after two seconds, so a monitor that falls silent cannot hang the test.
    timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    auto readPrompt = [&]() {
        char buffer[512];
        // The search starts where this call began, so the earlier prompt is not taken for the new
        // one, while a prompt split between two reads is still found.
        size_t from = answer.size();
        while (answer.find("(qemu)", from) == std::string::npos) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            answer.append(buffer, static_cast<size_t>(n));
        }
    };
    readPrompt();
    std::string line = command + "\n";
    // The second prompt comes once the command has been carried out; closing only after it means,
    // for pmemsave, that the file is already written.
    if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        readPrompt();
    close(fd);
    return answer;
}

// The text of an 80-column screen of video memory, one row a line.
std::string ScreenText(const std::string& cells) {
    std::string text;
    // Each cell is a character byte followed by an attribute byte, which the step of two passes
    // over.
    for (size_t at = 0; at + 1 < cells.size(); at += 2) {
        unsigned char c = static_cast<unsigned char>(cells[at]);
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ';
        // Cell 79 of a row (byte 158 in the first one) ends the line, and its trailing blanks are
        // dropped. In a blank row the search stops at the previous newline, or, in the first row,
        // finds nothing and the whole text is erased.
        if (at / 2 % 80 == 79) {
            text.erase(text.find_last_not_of(' ') + 1);
            text += '\n';
        }
    }
    return text;
}

bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FreeDosImage() {
    const char* given = getenv("ROTLINE_FREEDOS_IMAGE");
    // A variable that is set but empty counts as not set.
    if (given != nullptr && given[0] != 0)
        return given;
    return std::string(ROTLINE_SOURCE_DIR) + "/../shared/freedos/freedos-boot-1440k.img";
}

std::string WhyNoFreeDos() {
    const std::string image = FreeDosImage();
    if (!FileExists(image))
        return "no FreeDOS boot floppy at " + image +
               ": set ROTLINE_FREEDOS_IMAGE to one (a 1.44 MB FreeDOS boot floppy image)";
    if (!IsExecutable(kQemu) || !IsExecutable(std::string(kMtoolsDir) + "mcopy"))
        return "no qemu-system-i386 or mtools here: scripts/setup.sh installs them";
    return "";
}

FreeDos::FreeDos() {
    config_ = {"SWITCHES=/N", "FILES=20", "BUFFERS=20", "SHELL=A:\\COMMAND.COM /E:512 /P"};
}

// Only records the choice; the floppy image itself is made at each boot, so this has to be called
// before Run.
void FreeDos::UseDriveB(DriveB kind, bool writeProtected, int kilobytes, bool full) {
    driveB_ = kind;
    protectB_ = writeProtected;
    kilobytesB_ = kilobytes;
    fullB_ = full;
}

std::string FreeDos::fileB(const std::string& dosName) const {
    return floppyB_.file(DosHostName(dosName));
}

void FreeDos::PutB(const std::string& dosName, const std::string& bytes) const {
    // The DOS name may lie in a subdirectory, which must exist on the host before the file is
    // written. The file reaches the guest when the next boot builds its image.
    fs::create_directories(fs::path(fileB(dosName)).parent_path());
    WriteWholeFile(fileB(dosName), bytes);
}

namespace {

// How one boot of the machine ended.
enum class Boot { kPoweredOff, kStuckBeforeTheBatch, kTimedOut };

// The screen of a stuck machine, as text, through the monitor.
std::string StuckScreen(const std::string& monitor, const std::string& cells) {
    // 4000 bytes are 80 columns * 25 rows * 2 bytes per cell, from the start of colour text
    // memory. QEMU itself writes the file, so it must still be running.
    Monitor(monitor, "pmemsave 0xb8000 4000 \"" + cells + "\"");
    return FileExists(cells) ? ScreenText(ReadWholeFile(cells)) : "(none)";
}

} // namespace

void FreeDos::Run(const std::vector<std::string>& lines, int timeoutSeconds) {
    const std::string why = WhyNoFreeDos();
    ASSERT_EQ(why, "");
    WriteWholeFile(file("TEST.BAT"), BatchFile(lines));
    // Now and then, with a second floppy drive, the kernel's start-up waits
    // for the drive for ever under QEMU before it reads its CONFIG.SYS. That
    // happens before anything of the test runs, and the images are made again
    // for each boot: such a boot is tried again. A machine stuck once the batch
    // file has started fails the test.
    std::string stuck;
    for (int attempt = 0; attempt < 3; attempt++) {
        // Cleared for each attempt, so that after the loop a text left here means that the last
        // boot was stuck too.
        stuck.clear();
        Boot boot = static_cast<Boot>(BootOnce(timeoutSeconds, &stuck));
        if (testing::Test::HasFatalFailure())
            return;
        // The other two endings differ here: a timeout fails the test at once, while a boot stuck
        // before the batch falls through to the next attempt.
        if (boot == Boot::kPoweredOff)
            break;
        if (boot == Boot::kTimedOut)
            FAIL() << "FreeDOS did not power off within " << timeoutSeconds
                   << " s (a prompt waits for a key?); its screen:\n"
                   << stuck;
    }
    if (!stuck.empty())
        FAIL() << "FreeDOS never reached its AUTOEXEC.BAT in three boots; its screen:\n" << stuck;
    CopyOutOf(PartitionOf(work_.file("c.img")), drive());
    if (driveB_ == DriveB::kFloppy) {
        CopyOutOf(work_.file("b.img"), floppyB());
        // The filler was never among the test's own files, so it is taken out of the directory
        // that the test looks into.
        if (fullB_)
            fs::remove(fileB("FILLER.BIN"));
    }
}

int FreeDos::BootOnce(int timeoutSeconds, std::string* stuck) {
    // The boot floppy: the kernel and its shell, then the session's own
    // CONFIG.SYS and AUTOEXEC.BAT, which tells the host on COM1 that the boot
    // is done, calls the batch file and powers off.
    const std::string boot = work_.file("a.img"), disk = work_.file("c.img"),
                      floppy = work_.file("b.img"), monitor = work_.file("monitor"),
                      serial = work_.file("serial.out"), log = work_.file("qemu.log");
    // A copy of the boot floppy for this boot, so the shared image is never written to.
    WriteWholeFile(boot, ReadWholeFile(FreeDosImage()));
    ScratchDir bootFiles;
    WriteWholeFile(bootFiles.file("CONFIG.SYS"), DosLines(config_));
    WriteWholeFile(
        bootFiles.file("AUTOEXEC.BAT"),
        BatchFile({"A:\\PREP.EXE SIGNAL", "C:", "CD \\", "CALL TEST.BAT", "A:\\PREP.EXE OFF"}));
    CopyFile(std::string(DOS_TOOLS_DIR) + "/PREP.EXE", bootFiles.file("PREP.EXE"));
    Mtools("mcopy", {"-o", "-i", boot, bootFiles.file("CONFIG.SYS"), bootFiles.file("AUTOEXEC.BAT"),
                     bootFiles.file("PREP.EXE"), "::/"});
    MakeHardDisk(disk, drive());
    if (driveB_ == DriveB::kFloppy)
        MakeFloppy(floppy, floppyB(), kilobytesB_, fullB_);
    // The file must exist and be empty before the loop below asks for its size: file_size throws
    // on a missing file, and leftover bytes would count as signals from this boot.
    fs::remove(serial);
    WriteWholeFile(serial, "");

    std::vector<std::string> args = {kQemu,
                                     "-display",
                                     "none",
                                     "-nic",
                                     "none",
                                     "-m",
                                     "4",
                                     "-parallel",
                                     "none",
                                     "-drive",
                                     "file=" + boot + ",if=floppy,index=0,format=raw",
                                     "-drive",
                                     "file=" + disk + ",if=ide,index=0,format=raw",
                                     "-boot",
                                     "a",
                                     "-device",
                                     "isa-debug-exit,iobase=0xf4,iosize=0x04",
                                     "-monitor",
                                     "unix:" + monitor + ",server=on,wait=off",
                                     "-serial",
                                     "file:" + serial};
    if (driveB_ == DriveB::kEmpty)
        args.insert(args.end(), {"-drive", "if=floppy,index=1"});
    if (driveB_ == DriveB::kFloppy)
        args.insert(args.end(), {"-drive", "file=" + floppy + ",if=floppy,index=1,format=raw" +
                                               (protectB_ ? ",readonly=on" : "")});
    // The pointers lead into the strings of args, so args must not change from here on. The list
    // is built before the fork and leaves the child little to do before execv.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        // Given back as a timeout so that Run fails at once and does not try again.
        return static_cast<int>(Boot::kTimedOut);
    }
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        // The child leaves through _exit, so it does not run the test program's exit handlers or
        // flush its buffers a second time. Its codes 126 and 127 fail the check for exit code 1
        // below.
        if (out < 0 || in < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(kQemu, argv.data());
        _exit(127);
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    // A boot reaches AUTOEXEC.BAT in well under a second.
    const auto bootDeadline = start + std::chrono::seconds(10);
    std::optional<Clock::time_point> commandAt;
    // Without a command there is nothing to wait for, and the check at the end holds from the
    // start.
    bool commandSent = monitorCommand_.empty();
    int status = 0;
    while (true) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        // The size of the serial file is the number of signals so far: one from AUTOEXEC.BAT, then
        // those of the test's own batch.
        const uintmax_t signals = fs::file_size(serial);
        const auto now = Clock::now();
        // With the default timeout, a machine with no signal is given up after 10 s and one that
        // has signalled after 60 s. The screen is taken before the kill, because the monitor ends
        // with QEMU.
        if (now >= deadline || (signals == 0 && now >= bootDeadline)) {
            *stuck = StuckScreen(monitor, work_.file("screen.bin"));
            kill(pid, SIGKILL);
            // Waits until the killed process is gone, so that the next attempt can make the images
            // again with nobody using them.
            waitpid(pid, &status, 0);
            return static_cast<int>(signals == 0 ? Boot::kStuckBeforeTheBatch : Boot::kTimedOut);
        }
        // The first byte says the boot is done; a second one asks for the command.
        if (!commandSent && !commandAt && signals > 1)
            commandAt = now + std::chrono::milliseconds(monitorDelayMs_);
        // The delay is checked on each pass of the loop, not slept through, so a power-off or a
        // deadline is still noticed meanwhile.
        if (!commandSent && commandAt && now >= *commandAt) {
            Monitor(monitor, monitorCommand_);
            commandSent = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // isa-debug-exit ends QEMU with 2N + 1 for the byte N written to it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
        << "QEMU did not end through the batch file's power-off:\n"
        << ReadWholeFile(log);
    EXPECT_TRUE(commandSent) << "the batch file never signalled for the monitor's command";
    return static_cast<int>(Boot::kPoweredOff);
}
