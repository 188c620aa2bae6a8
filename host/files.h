// Host file services: the only place that talks to the operating system's files.
// Object modules, libraries and images are raw bytes; list and argument files are read in
// text mode (see text_reader). Every read is buffered so that readers may take a byte at a
// time without a system call per byte.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// Buffered, seekable reader of a binary file, or of bytes already in memory (`open_bytes`),
// so that one reader serves a file on disk and a module just built.
class in_file {
  public:
    in_file() = default;
    ~in_file() { close(); }
    in_file(const in_file&) = delete;
    in_file& operator=(const in_file&) = delete;
    in_file(in_file&& other) noexcept;
    in_file& operator=(in_file&& other) noexcept;

    bool open(const std::string& path); // false when the file cannot be opened (errno kept)
    void open_bytes(std::vector<unsigned char> bytes); // reads these bytes as the whole file
    bool is_open() const { return fd_ >= 0 || in_memory_; }
    void close();

    // Next byte 0..255, or -1 at the end of the file or on a read error.
    int get() {
        if (pos_ < len_) return buf_[pos_++];
        return refill() ? buf_[pos_++] : -1;
    }
    size_t read(void* dst, size_t n); // bytes actually read (short only at end or error)
    // The bytes already read ahead from the current position on, refilled first when none
    // are left (empty only at the end of the file), so that a reader can decode a run of
    // them in place; `skip` then moves past the n (at most buffered().size()) it used.
    std::span<const unsigned char> buffered() {
        if (pos_ == len_) refill();
        return {buf_.data() + pos_, len_ - pos_};
    }
    void skip(size_t n) { pos_ += n; }
    bool seek(uint64_t pos);
    uint64_t tell() const { return base_ + pos_; }
    std::optional<uint64_t> size() const;

  private:
    bool refill();
    int fd_ = -1;
    bool in_memory_ = false; // buf_ holds the whole file
    std::vector<unsigned char> buf_;
    size_t pos_ = 0, len_ = 0;
    uint64_t base_ = 0; // file position of buf_[0]
};

// Buffered writer of a binary file created (truncated) by `create`, or of a new file whose
// descriptor stays its owner's (`open_descriptor`: a staged_file's). Any failed write is
// remembered; `close` reports whether every byte reached the file.
class out_file {
  public:
    out_file() = default;
    ~out_file() { close(); }
    out_file(const out_file&) = delete;
    out_file& operator=(const out_file&) = delete;

    bool create(const std::string& path);
    // Writes from the start of the empty file open at `fd`; close() flushes and leaves it open.
    bool open_descriptor(int fd);
    bool is_open() const { return fd_ >= 0; }
    bool write(const void* src, size_t n);
    bool put(unsigned char byte) { return write(&byte, 1); }
    bool seek(uint64_t pos); // flushes first
    uint64_t tell() const { return pos_ + buf_.size(); }
    bool flush();
    bool close(); // flushes and closes; false if anything failed since create
    bool failed() const { return failed_; }

  private:
    bool start(int fd, bool owned);

    int fd_ = -1;
    bool owned_ = true; // close() closes fd_
    std::vector<unsigned char> buf_;
    uint64_t pos_ = 0; // file position where buf_ starts
    bool failed_ = false;
};

// Unbuffered file open for reading and writing at explicit positions (the linker's image
// page cache does its own buffering).
class rw_file {
  public:
    rw_file() = default;
    ~rw_file() { close(); }
    rw_file(const rw_file&) = delete;
    rw_file& operator=(const rw_file&) = delete;

    bool create(const std::string& path); // create or truncate, read and write
    bool is_open() const { return fd_ >= 0; }
    size_t read_at(uint64_t pos, void* dst, size_t n); // bytes read; short at end of file
    bool write_at(uint64_t pos, const void* src, size_t n);
    bool close();
    bool failed() const { return failed_; }

  private:
    int fd_ = -1;
    bool failed_ = false;
};

// Reads a text file the way list and argument files are read: carriage returns and NUL
// bytes are dropped and a Ctrl-Z byte (0x1A) ends the file.
class text_reader {
  public:
    bool open(const std::string& path) {
        ended_ = false; // a reader may go on to the next file
        return file_.open(path);
    }
    bool is_open() const { return file_.is_open(); }
    void close() { file_.close(); }
    int get(); // next character, or -1 at the end
  private:
    in_file file_;
    bool ended_ = false;
};

bool remove_file(const std::string& path);
// Writes all `n` bytes to descriptor `fd`; false (errno set) when it cannot, or as a full disk
// would when a write fault is injected.
bool write_fully(int fd, const unsigned char* p, size_t n);

enum class whole_read { OK, CANNOT_OPEN, TOO_LARGE, CANNOT_READ };
// The whole of a file (or pipe), read to its end into `out`, a std::string or a byte vector.
// More than `limit` bytes is TOO_LARGE; CANNOT_OPEN and CANNOT_READ leave errno set.
template <class Bytes>
whole_read read_whole_file(const std::string& path, uint64_t limit, Bytes& out) {
    in_file in;
    if (!in.open(path)) return whole_read::CANNOT_OPEN;
    if (std::optional<uint64_t> size = in.size()) {
        if (*size > limit) return whole_read::TOO_LARGE;
        out.reserve(static_cast<size_t>(*size));
    }
    out.clear();
    unsigned char buf[65536];
    while (size_t n = in.read(buf, sizeof buf)) {
        if (out.size() + n > limit) return whole_read::TOO_LARGE;
        out.insert(out.end(), buf, buf + n);
    }
    // A read that stopped before the end the file's size promised failed.
    const std::optional<uint64_t> size = in.size();
    if (!size || out.size() >= *size) return whole_read::OK;
    if (errno == 0) errno = EIO;
    return whole_read::CANNOT_READ;
}

// Writes `bytes` to `temp` and renames it to `path`, so a failed run leaves an existing file as
// it was; on failure the temporary file is removed.
bool replace_file(const std::string& path, const std::string& temp,
                  const std::vector<uint8_t>& bytes);
// Renames `from` to `to`, which must be free for it (below); EEXIST when it is not.
bool rename_file(const std::string& from, const std::string& to);
// True when a new file may take the name `path`: nothing is there, or a plain file, or a link
// (renaming replaces the link, not what it points to). A device, a pipe or a socket is never
// swapped for a plain file (a link's target is left alone); a directory cannot be.
bool may_replace(const std::string& path);
// Why may_replace refused a name, with the way out, for the programs' messages.
constexpr const char* NOT_REPLACEABLE =
    "cannot write: not a plain file (a device, a pipe or a directory is never replaced by an "
    "output): name a plain file with -o";
bool file_exists(const std::string& path);
bool is_regular_file(const std::string& path); // true only for a plain file (not following a link)
bool same_file(const std::string& a, const std::string& b); // both exist and are one file
// True when `name` is one of `files`: the same file under any spelling, or the same name.
bool names_one_of(const std::string& name, const std::vector<std::string>& files);
// True when an output written under its passing name (host/paths.h) would empty or replace one
// of `files`: the output's name or its passing name is one of them.
bool output_names_one_of(const std::string& output, const std::vector<std::string>& files);
std::optional<std::string> get_env(const char* name);

int last_error();                  // the system's error number of the last failed call
std::string error_text(int error); // its text
std::string error_text();          // text of last_error()

// Names in the directory of `pattern` that match its last component, where * matches any
// run of characters and ? one character. Names are returned as stored, in sorted order.
std::vector<std::string> expand_pattern(const std::string& pattern);
bool has_wildcards(const std::string& name);

// Fault injection for tests: make the n-th (from 1) file operation of a kind fail.
// Counting restarts with every arm(); disarm() turns it off. Only tests arm it (the test
// host.faults_unarmed_in_programs holds every other file to that), so in an installed program
// each hook is a counter and the test of a flag that is never set: inert.
namespace faults {
enum class op { write, close, rename, create };
void arm(op kind, int nth);
void disarm();
bool should_fail(op kind); // called by the file layer before each operation
// Operations of a kind performed since the last arm() or disarm(), armed or not, so that a
// test can count a clean run's operations and then fail each of them in turn.
int performed(op kind);
} // namespace faults

} // namespace host
