#include "rom/rom_file.h"

#include "host/paths.h"

#include "rom/run_error.h"

namespace rom {

namespace {
// Large enough that every full buffer goes to the file in one system call, past the file
// layer's own buffer.
constexpr size_t BUFFER_SIZE = 256 * 1024;
const char* const WRITE_FAILED = "can't write output file!";
// The file cannot be created under its name (a folder holds the name, say).
const char* const OPEN_FAILED = "can't open output file!";
} // namespace

rom_file::rom_file() : buffer_(BUFFER_SIZE) {}

void rom_file::create(const std::string& name) {
    discard();
    name_ = name;
    temp_name_ = host::passing_name(name);
    used_ = 0;
    if (!file_.create(temp_name_)) throw run_error{OPEN_FAILED};
}

void rom_file::write_buffer() {
    bool ok = file_.write(buffer_.data(), used_);
    used_ = 0;
    if (!ok) throw run_error{WRITE_FAILED};
}

void rom_file::complete() {
    write_buffer();
    const char* failure = !file_.close()                          ? WRITE_FAILED
                          : !host::rename_file(temp_name_, name_) ? OPEN_FAILED
                                                                  : nullptr;
    if (failure) {
        host::remove_file(temp_name_);
        throw run_error{failure};
    }
}

void rom_file::discard() {
    if (!file_.is_open()) return;
    file_.close();
    host::remove_file(temp_name_);
    used_ = 0;
}

} // namespace rom
