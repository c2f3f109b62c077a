// The list and the target must be regular files (a symbolic link to one is
// fine): anything else in their place ends the run at once on that file's open
// failure, with nothing written, and the run never waits, not even in the open.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "scenario.h"

namespace {

enum class Kind { kFifo, kFifoWithWriter, kZeroDevice, kNullDevice, kDirectory, kSocket };

// Something of kind in place of the file at path, for as long as it lives.
class OddFile {
  public:
    OddFile(const std::string& path, Kind kind) : path_(path), kind_(kind) {
        std::filesystem::remove(path);
        switch (kind) {
        case Kind::kFifo:
            ready_ = mkfifo(path.c_str(), 0666) == 0;
            break;
        case Kind::kFifoWithWriter:
            // Both ends held here, so that whatever the run writes could be read back.
            ready_ = mkfifo(path.c_str(), 0666) == 0 &&
                     (fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) >= 0;
            break;
        case Kind::kZeroDevice:
            ready_ = symlink("/dev/zero", path.c_str()) == 0;
            break;
        case Kind::kNullDevice:
            ready_ = symlink("/dev/null", path.c_str()) == 0;
            break;
        case Kind::kDirectory:
            ready_ = std::filesystem::create_directory(path);
            break;
        case Kind::kSocket: {
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            ready_ = path.size() < sizeof address.sun_path &&
                     (fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0;
            if (ready_) {
                memcpy(address.sun_path, path.c_str(), path.size() + 1);
                ready_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                         listen(fd_, 1) == 0;
            }
            break;
        }
        }
    }
    ~OddFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ready() const {
        return ready_;
    }
    // Bytes the run wrote into the FIFO; none anywhere else can be seen.
    std::string Written() const {
        std::string bytes;
        char buffer[4096];
        ssize_t n;
        if (kind_ == Kind::kFifoWithWriter)
            while ((n = read(fd_, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, static_cast<size_t>(n));
        return bytes;
    }

  private:
    std::string path_;
    Kind kind_;
    int fd_ = -1;
    bool ready_ = false;
};

TEST(FileKinds, OnlyARegularFileIsReadOrWritten) {
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case kinds[] = {
        {"a FIFO no one writes", Kind::kFifo},
        {"a FIFO with a writer", Kind::kFifoWithWriter},
        {"a symbolic link to /dev/zero", Kind::kZeroDevice},
        {"a symbolic link to /dev/null", Kind::kNullDevice},
        {"a directory", Kind::kDirectory},
        {"a socket", Kind::kSocket},
    };
    for (bool list : {true, false}) {
        for (const Case& c : kinds) {
            SCOPED_TRACE(std::string(list ? "the list is " : "the target is ") + c.what);
            Scenario s;
            s.WriteList("line\r\n");
            std::string record = MakeTargetRecord(512, "untouched");
            s.WriteTarget(record);
            std::string exe = s.ExeBytes();
            OddFile odd(list ? s.ListPath() : s.TargetPath(), c.kind);
            ASSERT_TRUE(odd.ready());

            // A run that waited would be killed at the timeout and show no error screen.
            RunResult r = s.Run({}, 10);
            EXPECT_TRUE(ShowsError(s, r,
                                   list ? ListFailure("MsgOpenFail")
                                        : FirstOpenMessage(s.DataDir() + "/" + kTargetFileName)));
            EXPECT_EQ(odd.Written(), "");
            if (list) {
                EXPECT_TRUE(SameBytes(s.Target(), record));
            }
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
        }
    }
}

TEST(FileKinds, SymbolicLinksToRegularFilesAreFollowed) {
    Scenario s;
    WriteWholeFile(s.dir.file("the-list"), "line\r\n");
    std::filesystem::create_symlink(s.dir.file("the-list"), s.ListPath());
    std::string record = MakeTargetRecord();
    WriteWholeFile(s.dir.file("the-target"), record);
    std::filesystem::create_symlink(s.dir.file("the-target"), s.TargetPath());
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_TRUE(std::filesystem::is_symlink(s.TargetPath()));
    EXPECT_TRUE(SameBytes(ReadWholeFile(s.dir.file("the-target")), WithSlotText(record, "line")));
}

} // namespace
