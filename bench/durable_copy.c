/* The reference for the run on disk: the least a durable rewrite of a file of
 * the executable's size costs. Copies FILE to a temporary file in DIR, syncs it,
 * renames it over DIR/copy and syncs DIR.
 *
 *   durable_copy FILE DIR
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Fail(const char* what) {
    perror(what);
    exit(1);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: durable_copy FILE DIR\n");
        return 2;
    }
    char temporary[4096], target[4096];
    snprintf(temporary, sizeof temporary, "%s/.copy-XXXXXX", argv[2]);
    snprintf(target, sizeof target, "%s/copy", argv[2]);

    int from = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (from < 0)
        Fail(argv[1]);
    int to = mkostemp(temporary, O_CLOEXEC);
    if (to < 0)
        Fail(temporary);
    char block[65536];
    for (ssize_t n; (n = read(from, block, sizeof block)) != 0;) {
        if (n < 0 || write(to, block, (size_t)n) != n)
            Fail("copy");
    }
    if (fsync(to) != 0)
        Fail("fsync");
    if (rename(temporary, target) != 0)
        Fail("rename");
    int dir = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0)
        Fail(argv[2]);
    close(dir);
    close(to);
    close(from);
    return 0;
}
