#include "host/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>

#include "host/paths.h"

namespace host {

namespace {
constexpr size_t READ_BUFFER = 64 * 1024;
constexpr size_t WRITE_BUFFER = 64 * 1024;

bool write_all(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Opens `path` created empty with the given access; -1 (errno set) on failure.
int create_fd(const std::string& path, int access) {
    if (faults::should_fail(faults::op::create)) {
        errno = EIO;
        return -1;
    }
    return ::open(path.c_str(), access | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// Closes `fd`; false when the close fails or a fault is injected.
bool close_fd(int fd) {
    bool ok = true;
    if (faults::should_fail(faults::op::close)) {
        errno = EIO;
        ok = false;
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

bool write_fully(int fd, const unsigned char* p, size_t n) {
    if (faults::should_fail(faults::op::write)) {
        errno = ENOSPC;
        return false;
    }
    return write_all(fd, p, n);
}

// ---- in_file ----

in_file::in_file(in_file&& other) noexcept {
    *this = std::move(other);
}

in_file& in_file::operator=(in_file&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        in_memory_ = other.in_memory_;
        buf_ = std::move(other.buf_);
        pos_ = other.pos_;
        len_ = other.len_;
        base_ = other.base_;
        other.fd_ = -1;
        other.in_memory_ = false;
        other.pos_ = other.len_ = 0;
        other.base_ = 0;
    }
    return *this;
}

bool in_file::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    fd_ = fd;
    buf_.resize(READ_BUFFER);
    pos_ = len_ = 0;
    base_ = 0;
    return true;
}

void in_file::open_bytes(std::vector<unsigned char> bytes) {
    close();
    in_memory_ = true;
    buf_ = std::move(bytes);
    len_ = buf_.size();
}

void in_file::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_memory_ = false;
    pos_ = len_ = 0;
    base_ = 0;
}

bool in_file::refill() {
    if (fd_ < 0) return false;
    base_ += len_;
    pos_ = len_ = 0;
    for (;;) {
        ssize_t r = ::read(fd_, buf_.data(), buf_.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        len_ = static_cast<size_t>(r);
        return true;
    }
}

size_t in_file::read(void* dst, size_t n) {
    auto* out = static_cast<unsigned char*>(dst);
    size_t done = 0;
    while (done < n) {
        if (pos_ == len_ && !refill()) break;
        size_t take = std::min(n - done, len_ - pos_);
        std::memcpy(out + done, buf_.data() + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

bool in_file::seek(uint64_t pos) {
    if (in_memory_) {
        // Past the end, as a file's lseek allows: every read there finds the end.
        const bool inside = pos <= buf_.size();
        base_ = inside ? 0 : pos;
        len_ = inside ? buf_.size() : 0;
        pos_ = inside ? static_cast<size_t>(pos) : 0;
        return true;
    }
    if (fd_ < 0) return false;
    if (pos >= base_ && pos <= base_ + len_) {
        pos_ = static_cast<size_t>(pos - base_);
        return true;
    }
    if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return false;
    base_ = pos;
    pos_ = len_ = 0;
    return true;
}

std::optional<uint64_t> in_file::size() const {
    if (in_memory_) return buf_.size();
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

// ---- out_file ----

bool out_file::start(int fd, bool owned) {
    if (fd < 0) return false;
    fd_ = fd;
    owned_ = owned;
    pos_ = 0;
    buf_.clear();
    buf_.reserve(WRITE_BUFFER);
    return true;
}

bool out_file::create(const std::string& path) {
    close();
    failed_ = false;
    return start(create_fd(path, O_WRONLY), true);
}

bool out_file::open_descriptor(int fd) {
    close();
    failed_ = false;
    return start(fd, false);
}

bool out_file::flush() {
    if (fd_ < 0) return false;
    if (buf_.empty()) return !failed_;
    if (!write_fully(fd_, buf_.data(), buf_.size())) failed_ = true;
    pos_ += buf_.size();
    buf_.clear();
    return !failed_;
}

bool out_file::write(const void* src, size_t n) {
    if (fd_ < 0) return false;
    auto* p = static_cast<const unsigned char*>(src);
    if (buf_.size() + n > WRITE_BUFFER) {
        flush();
        if (n >= WRITE_BUFFER) {
            if (!write_fully(fd_, p, n)) failed_ = true;
            pos_ += n;
            return !failed_;
        }
    }
    buf_.insert(buf_.end(), p, p + n);
    return !failed_;
}

bool out_file::seek(uint64_t pos) {
    if (fd_ < 0) return false;
    flush();
    if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    pos_ = pos;
    return !failed_;
}

bool out_file::close() {
    if (fd_ < 0) return !failed_;
    flush();
    if (owned_ && !close_fd(fd_)) failed_ = true;
    fd_ = -1;
    return !failed_;
}

// ---- rw_file ----

bool rw_file::create(const std::string& path) {
    close();
    failed_ = false;
    int fd = create_fd(path, O_RDWR);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

size_t rw_file::read_at(uint64_t pos, void* dst, size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<unsigned char*>(dst);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(pos + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

bool rw_file::write_at(uint64_t pos, const void* src, size_t n) {
    if (fd_ < 0) return false;
    if (faults::should_fail(faults::op::write)) {
        errno = ENOSPC;
        failed_ = true;
        return false;
    }
    auto* p = static_cast<const unsigned char*>(src);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(pos + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool rw_file::close() {
    if (fd_ < 0) return !failed_;
    if (!close_fd(fd_)) failed_ = true;
    fd_ = -1;
    return !failed_;
}

// ---- text_reader ----

int text_reader::get() {
    while (!ended_) {
        int c = file_.get();
        if (c < 0 || c == 0x1A) {
            ended_ = true;
            break;
        }
        if (c == '\r' || c == 0) continue;
        return c;
    }
    return -1;
}

// ---- names and directories ----

bool remove_file(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool rename_file(const std::string& from, const std::string& to) {
    if (faults::should_fail(faults::op::rename)) {
        errno = EIO;
        return false;
    }
    // A directory is left to the rename, which refuses it with its own reason.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool may_replace(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool names_one_of(const std::string& name, const std::vector<std::string>& files) {
    struct stat sn;
    const bool exists = ::stat(name.c_str(), &sn) == 0;
    for (const std::string& f : files) {
        if (f == name) return true;
        struct stat sf;
        if (exists && ::stat(f.c_str(), &sf) == 0 && sf.st_dev == sn.st_dev &&
            sf.st_ino == sn.st_ino)
            return true;
    }
    return false;
}

bool output_names_one_of(const std::string& output, const std::vector<std::string>& files) {
    return names_one_of(output, files) || names_one_of(passing_name(output), files);
}

std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

int last_error() {
    return errno;
}
std::string error_text(int error) {
    return std::strerror(error);
}
std::string error_text() {
    return error_text(errno);
}

bool has_wildcards(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

std::vector<std::string> expand_pattern(const std::string& pattern) {
    std::vector<std::string> names;
    size_t slash = pattern.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    std::string prefix = slash == std::string::npos ? "" : dir;
    std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Only * and ? are wildcards: a '[' stands for itself, written as the class "[[]".
    std::string mask;
    for (char c : last)
        mask += c == '[' ? std::string("[[]") : std::string(1, c);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (::fnmatch(mask.c_str(), n.c_str(), FNM_NOESCAPE) == 0) names.push_back(prefix + n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// ---- fault injection ----

namespace faults {
namespace {
bool armed = false;
op armed_kind = op::write;
int countdown = 0;
unsigned counts[4] = {}; // unsigned: a long fuzzing run may wrap them around

void reset_counts() {
    for (unsigned& c : counts)
        c = 0;
}
} // namespace

void arm(op kind, int nth) {
    armed = true;
    armed_kind = kind;
    countdown = nth;
    reset_counts();
}

void disarm() {
    armed = false;
    reset_counts();
}

int performed(op kind) {
    return static_cast<int>(counts[static_cast<int>(kind)]);
}

bool should_fail(op kind) {
    ++counts[static_cast<int>(kind)];
    if (!armed || kind != armed_kind) return false;
    if (--countdown == 0) {
        armed = false;
        return true;
    }
    return false;
}
} // namespace faults

bool replace_file(const std::string& path, const std::string& temp,
                  const std::vector<uint8_t>& bytes) {
    out_file out;
    if (!out.create(temp)) return false;
    out.write(bytes.data(), bytes.size());
    if (out.close() && rename_file(temp, path)) return true;
    remove_file(temp);
    return false;
}

} // namespace host
