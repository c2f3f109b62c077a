// Scratch directories and whole files for tests that work on real files.
#pragma once

#include <string>

class ScratchDir {
  public:
    ScratchDir();
    // The directory at, made here (empty: a new one, as above).
    explicit ScratchDir(const std::string& at);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const {
        return path_;
    }
    std::string file(const std::string& name) const {
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
