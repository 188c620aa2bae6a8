// A new file built under a temporary name beside its final name, for writers that need a
// descriptor of their own (a library that writes through a file descriptor, such as libelf).
// The file takes its final name only when `commit` succeeds; until then, and after any
// failure, the final name keeps whatever it held and the temporary file is removed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/files.h"

namespace host {

class staged_file {
  public:
    staged_file() = default;
    ~staged_file() { discard(); }
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    // Creates the temporary file for `final_name`; false (errno kept) when it cannot.
    bool create(const std::string& final_name);
    // Read and write descriptor of the temporary file, -1 when none is open.
    int descriptor() const { return fd_; }
    // Writes all of `bytes` to the temporary file; false (errno kept) when it cannot.
    bool write(std::span<const uint8_t> bytes);
    // Closes the file, gives it the permissions a new file gets from the process's mask
    // (with the execute bits when `executable`) and renames it to the final name.
    bool commit(bool executable);
    // Closes and removes the temporary file.
    void discard();

  private:
    int fd_ = -1;
    std::string final_name_, temp_name_;
};

// A staged file written through the buffered writer, for a writer that streams its output or
// seeks back to finish it (a library's directory, a trace).
struct staged_out_file {
    staged_file staged;
    out_file file; // writes into `staged`; destroyed first, so it never writes to a closed file

    bool create(const std::string& final_name) {
        return staged.create(final_name) && file.open_descriptor(staged.descriptor());
    }
    // Flushes the writer, then commits the staged file; false when any write failed.
    bool commit(bool executable) { return file.close() && staged.commit(executable); }
};

} // namespace host
