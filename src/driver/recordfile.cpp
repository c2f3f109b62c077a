#include "driver/recordfile.h"

#include "common/openmode.h"
#include "driver/ioresult.h"
#include "platform/machine.h"

void OpenRecordFile(RecordFile* file, const ShortStr* path, uint16_t recordSize) {
    ReopenFile(&file->handle, &file->isOpen, path, OpenMode);
    file->recordSize = recordSize;
}

void ReadRecord(RecordFile* file, void* record) {
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    uint16_t done = 0;
    IoResult = DosRead(file->handle, record, file->recordSize, &done);
    file->moved = done;
    // DOS counts a read at the file's end as a success with fewer bytes; the count stays in moved
    // either way.
    if (IoResult == 0 && done != file->recordSize)
        IoResult = kShortRead;
}

void WriteRecordBytes(RecordFile* file, const void* bytes, uint16_t count, uint16_t* done) {
    *done = 0;
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    IoResult = DosWrite(file->handle, bytes, count, done);
    if (IoResult == 0 && *done != count)
        IoResult = kShortWrite;
}

void SeekRecordByte(RecordFile* file, uint16_t n, uint16_t at) {
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    // Widening before the multiplication keeps large offsets whole: record 300 of 256 bytes, byte
    // 5, is 76805, beyond 16 bits.
    IoResult = DosSeek(file->handle, static_cast<uint32_t>(n) * file->recordSize + at);
}

void CloseRecordFile(RecordFile* file) {
    CloseFile(file->handle, &file->isOpen);
}

uint16_t LockRecords(RecordFile* file, uint16_t first, uint16_t count) {
    return DosLockRegion(file->handle, static_cast<uint32_t>(first) * file->recordSize,
                         static_cast<uint32_t>(count) * file->recordSize);
}

uint16_t UnlockRecords(RecordFile* file, uint16_t first, uint16_t count) {
    // DOS releases a region only when its start and length match the lock, so pass the same first
    // and count.
    return DosUnlockRegion(file->handle, static_cast<uint32_t>(first) * file->recordSize,
                           static_cast<uint32_t>(count) * file->recordSize);
}
