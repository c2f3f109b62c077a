/*
 * Makes a uniquely named directory for each object, or one at a given path, and deletes it with
 * its contents in the destructor. The free functions read, write, test and copy whole files by
 * path, with no state of their own.
 */
#include "support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base ? base : "/tmp") + "/rotline-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so templ names the new directory
    // afterwards.
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::ScratchDir(const std::string& at) : ScratchDir() {
    if (at.empty())
        return;
    // The delegated constructor has already finished, so a throw from here on runs the destructor.
    // path_ changes only once at has been created; otherwise a directory that was there before
    // would be deleted with its contents.
    std::filesystem::remove(path_);
    if (!std::filesystem::create_directory(at))
        throw std::runtime_error(at + " exists already");
    path_ = at;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may have made files or folders read-only; make them removable.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    // Without trunc, nothing here would say that a shorter text replaces the longer one whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}
