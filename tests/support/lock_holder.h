// Another program holding a record lock on a file, as an application sharing
// the target would: the lock_holder helper, running until the object goes.
#pragma once

#include <sys/types.h>

#include <string>

class LockHolder {
  public:
    // kind: ofd (an open file description lock) or classic (a process's);
    // type: read or write; the bytes [offset, offset + length) of file.
    LockHolder(const std::string& file, const std::string& kind, const std::string& type,
               size_t offset, size_t length);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const {
        return holding_;
    }
    // Ends the helper; its exit code, 0 when it held the lock to the end.
    int Release();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool holding_ = false;
};
