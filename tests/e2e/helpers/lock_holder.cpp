// Holds a record lock on a file for as long as its standard input stays open,
// as another program sharing the file would.
//
//   lock_holder <file> ofd|classic read|write <offset> <length>
//
// Prints "locked" once the lock is held. Exit 0 after standard input closes,
// 2 when the lock is refused, 1 on any other failure.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: lock_holder <file> ofd|classic read|write <offset> <length>\n");
        return 1;
    }
    bool ofd = strcmp(argv[2], "ofd") == 0;
    bool write = strcmp(argv[3], "write") == 0;
    int fd = open(argv[1], write ? O_RDWR : O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    struct flock region;
    memset(&region, 0, sizeof region);
    region.l_type = write ? F_WRLCK : F_RDLCK;
    region.l_whence = SEEK_SET;
    region.l_start = strtol(argv[4], nullptr, 0);
    region.l_len = strtol(argv[5], nullptr, 0);
    if (fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &region) != 0) {
        perror("lock");
        return 2;
    }
    printf("locked\n");
    fflush(stdout);
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    return 0;
}
