// Shared by the fuzz targets: a private folder in which a program run reads and writes its
// files, the fuzz input cut into several files, and a console that keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.h"

namespace fuzzing {

using bytes = std::vector<uint8_t>;

// One fuzz input taken apart front to back. Seeds are written in the same layout by
// make_seeds, so the two must agree.
class input_reader {
  public:
    input_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // One byte of settings; 0 when the input is used up.
    uint8_t control();
    // A part with a 16-bit little-endian length in front of it (cut at the end of the input).
    bytes part();
    // Whatever is left.
    bytes rest();
    bool empty() const { return pos_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// While a session lives the process works in a private temporary folder (created once per
// process); when it ends, everything written there is removed and the previous working
// folder is restored, so one run never sees another's files.
class session {
  public:
    session();
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    void write(const std::string& name, const bytes& data);
    void write(const std::string& name, const std::string& text);
    bytes read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Runs a program function with a console whose output is dropped after the run.
    int run(host::program_fn fn, const std::vector<std::string>& args);

  private:
    std::string old_cwd_;
    std::ostringstream out_, err_;
};

// A broken promise about the files of a run (a lost library, a leftover temporary file):
// reported like a crash, so that the fuzzer keeps the input.
[[noreturn]] void violation(const std::string& what);

} // namespace fuzzing
