/*
 * Checks the table that turns a host errno into a DOS result code. The direction of the transfer
 * counts as well: EIO is 30 on a read, 29 on a write and 31 with neither.
 */
#include <errno.h>
#include <gtest/gtest.h>

#include "platform/posix/dosresult.h"

TEST(DosResultTest, HostErrorsBecomeTheDosCodes) {
    struct Case {
        int error;
        Transfer direction;
        uint16_t result;
    } cases[] = {
        {0, Transfer::kNone, 0},       {ENOENT, Transfer::kNone, 2},
        {ENOTDIR, Transfer::kNone, 3}, {ENAMETOOLONG, Transfer::kNone, 3},
        {ELOOP, Transfer::kNone, 3},   {EMFILE, Transfer::kNone, 4},
        {ENFILE, Transfer::kNone, 4},  {EACCES, Transfer::kNone, 5},
        {EPERM, Transfer::kNone, 5},   {EISDIR, Transfer::kNone, 5},
        {ETXTBSY, Transfer::kNone, 5}, {EBADF, Transfer::kNone, 6},
        {ENOMEM, Transfer::kNone, 8},  {EAGAIN, Transfer::kNone, 33},
        {ENOLCK, Transfer::kNone, 1},  {EOPNOTSUPP, Transfer::kNone, 1},
        {EROFS, Transfer::kNone, 150}, {EIO, Transfer::kRead, 30},
        {EIO, Transfer::kWrite, 29},   {EPIPE, Transfer::kWrite, 29},
        {EIO, Transfer::kNone, 31},    {EXDEV, Transfer::kNone, 31},
    };
    // The errno is printed on failure because the cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(DosResultFromErrno(c.error, c.direction), c.result) << c.error;
}
