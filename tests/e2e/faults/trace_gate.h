// Holding a run of the test build between two of its file operations.
//
// Before each file operation the program opens its trace (ROTLINE_FAULT_TRACE)
// and writes one line to it. Here the trace is a symbolic link to one of two
// FIFOs with no reader, so the program waits inside that open, before the
// operation. To let one operation through, the test points the link at the
// other FIFO, then opens the one the program waits on: the program writes its
// line and does the operation, and its next open finds the other FIFO, where
// it waits again. The program is thus held with every operation before the
// chosen one done and that one not begun, whatever the timing.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace rotline_faults {

class TraceGate {
  public:
    // The link is made at `link`, the FIFOs and the rest of the trace beside it.
    explicit TraceGate(const std::string& link) : link_(link) {
        fifos_[0] = link + ".a";
        fifos_[1] = link + ".b";
        rest_ = link + ".rest";
        made_ = mkfifo(fifos_[0].c_str(), 0600) == 0 && mkfifo(fifos_[1].c_str(), 0600) == 0 &&
                PointAt(fifos_[0]);
    }
    bool made() const {
        return made_;
    }
    // The path to give the program as its trace.
    const std::string& path() const {
        return link_;
    }
    // The trace lines of the operations let through.
    const std::vector<std::string>& passed() const {
        return passed_;
    }

    // Lets pid through until it waits to begin operation n (counted from 1).
    // False when the run ended first.
    bool HoldBefore(pid_t pid, size_t n) {
        while (passed_.size() + 1 < n)
            if (!PassOne(pid))
                return false;
        return WaitUntilHeld(pid);
    }

    // Lets the run go on to its end unheld; the rest of the trace goes to a file.
    void Release(pid_t pid) {
        PointAt(rest_);
        if (WaitUntilHeld(pid))
            TakeLine(pid);
    }

  private:
    bool PointAt(const std::string& target) {
        std::string fresh = link_ + ".new";
        unlink(fresh.c_str());
        return symlink(target.c_str(), fresh.c_str()) == 0 &&
               rename(fresh.c_str(), link_.c_str()) == 0;
    }

    static bool Ended(pid_t pid) {
        siginfo_t info = {};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }

    // Whether pid sleeps inside an open of the link: the wait for a FIFO's
    // reader, after the link was followed.
    bool IsHeld(pid_t pid) const {
        std::string proc = "/proc/" + std::to_string(pid);
        std::ifstream statFile(proc + "/stat");
        std::string stat;
        std::getline(statFile, stat);
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
            return false;
        std::ifstream syscallFile(proc + "/syscall");
        std::string number, dirfd, pathAddress;
        syscallFile >> number >> dirfd >> pathAddress;
        if (number != std::to_string(SYS_openat))
            return false;
        char path[512] = {};
        struct iovec local = {path, sizeof path - 1};
        struct iovec remote = {reinterpret_cast<void*>(std::stoull(pathAddress, nullptr, 16)),
                               sizeof path - 1};
        if (process_vm_readv(pid, &local, 1, &remote, 1, 0) <= 0)
            return false;
        return link_ == path;
    }

    // True once pid is held; false when it ended, or hangs elsewhere as no run should.
    bool WaitUntilHeld(pid_t pid) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Ended(pid)) {
            if (IsHeld(pid))
                return true;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the run neither ended nor reached its next operation";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // The held program's line, read from the FIFO it waits on.
    bool TakeLine(pid_t pid) {
        int fd = open(fifos_[current_].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::string text;
        while (text.find('\n') == std::string::npos) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buffer[512];
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0)
                    text.append(buffer, static_cast<size_t>(n));
            } else if (Ended(pid)) {
                break;
            }
        }
        close(fd);
        if (text.find('\n') == std::string::npos)
            return false;
        passed_.push_back(text.substr(0, text.find('\n')));
        return true;
    }

    bool PassOne(pid_t pid) {
        if (!WaitUntilHeld(pid))
            return false;
        int other = 1 - current_;
        if (!PointAt(fifos_[other]))
            return false;
        bool taken = TakeLine(pid);
        current_ = other;
        return taken;
    }

    std::string link_, rest_;
    std::string fifos_[2];
    int current_ = 0;
    bool made_ = false;
    std::vector<std::string> passed_;
};

} // namespace rotline_faults
