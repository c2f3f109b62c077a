// Another application updating the target's first record as it should: over
// and over it takes an open-file-description write lock on the record (waiting
// for it), reads the record, adds one to a 32-bit little-endian counter in it,
// writes the record back and lets go, with a short pause between updates.
//
//   counter_updater <file> <record size> <counter offset>
//
// Runs until standard input closes, then prints the number of updates it made.
// Exit 0, or 1 on any failure.
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

static bool SetLock(int fd, short type, off_t length) {
    struct flock region;
    memset(&region, 0, sizeof region);
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = length;
    return fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &region) == 0;
}

static bool InputClosed() {
    struct pollfd input = {0, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: counter_updater <file> <record size> <counter offset>\n");
        return 1;
    }
    int fd = open(argv[1], O_RDWR | O_CLOEXEC);
    size_t size = strtoul(argv[2], nullptr, 0);
    size_t at = strtoul(argv[3], nullptr, 0);
    if (fd < 0 || at + 4 > size) {
        perror(argv[1]);
        return 1;
    }
    std::vector<uint8_t> record(size);
    unsigned long updates = 0;
    while (!InputClosed()) {
        if (!SetLock(fd, F_WRLCK, static_cast<off_t>(size)) ||
            pread(fd, record.data(), size, 0) != static_cast<ssize_t>(size)) {
            perror("lock and read");
            return 1;
        }
        uint32_t counter = record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
                           static_cast<uint32_t>(record[at + 3]) << 24;
        counter++;
        for (int i = 0; i < 4; i++)
            record[at + i] = static_cast<uint8_t>(counter >> (8 * i));
        if (pwrite(fd, record.data(), size, 0) != static_cast<ssize_t>(size) ||
            !SetLock(fd, F_UNLCK, static_cast<off_t>(size))) {
            perror("write and unlock");
            return 1;
        }
        updates++;
        usleep(50);
    }
    printf("%lu\n", updates);
    return 0;
}
