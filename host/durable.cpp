#include "host/durable.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {
bool sync_path(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    int saved = errno;
    ::close(fd);
    errno = saved;
    // EINVAL: the file system has no syncing to offer; there is nothing more to force.
    return r == 0 || saved == EINVAL;
}
} // namespace

bool sync_file(const std::string& path) {
    return sync_path(path, O_RDONLY);
}

bool sync_directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return sync_path(dir, O_RDONLY | O_DIRECTORY);
}

} // namespace host
