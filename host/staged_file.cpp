/*
 * Stages a file under a unique name that mkstemp makes from the final name plus ".XXXXXX", then on
 * commit sets its mode, closes it and renames it over the final name, removing the temporary file
 * on failure. create discards any earlier staging first, so one object can be reused; the fault
 * hooks fail create and close for tests.
 */
#include "host/staged_file.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "host/files.h"

namespace host {

namespace {

// The bits a new file gets from the process's mask, which can only be read by setting it.
mode_t permissions(bool executable) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644, or 0755 when executable.
    return (executable ? 0777 : 0666) & ~mask;
}

} // namespace

bool staged_file::create(const std::string& final_name) {
    discard();
    if (faults::should_fail(faults::op::create)) {
        errno = EIO;
        return false;
    }
    std::string pattern = final_name + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    fd_ = fd;
    final_name_ = final_name;
    temp_name_ = name.data();
    return true;
}

bool staged_file::write(std::span<const uint8_t> bytes) {
    return fd_ >= 0 && write_fully(fd_, bytes.data(), bytes.size());
}

bool staged_file::commit(bool executable) {
    if (fd_ < 0) return false;
    // mkstemp makes the file readable and writable by its owner only, so the mode is set before
    // the rename.
    bool ok = ::fchmod(fd_, permissions(executable)) == 0;
    if (faults::should_fail(faults::op::close)) {
        errno = EIO;
        ok = false;
    }
    // The close runs even after a failed fchmod or injected fault, so the descriptor is released
    // either way.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok) ok = rename_file(temp_name_, final_name_);
    if (!ok) {
        // Saved because remove_file may change errno; the caller sees the failing step's error.
        int error = errno;
        remove_file(temp_name_);
        errno = error;
    }
    temp_name_.clear();
    return ok;
}

void staged_file::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_name_.empty()) remove_file(temp_name_);
    temp_name_.clear();
}

} // namespace host
