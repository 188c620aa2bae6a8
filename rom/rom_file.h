// One ROM file on its way to disk. Records are formatted straight into one large buffer,
// which goes to the file in big blocks. The file is written under a temporary name and takes
// its own name only when it is complete, so a failed run never leaves a half file under a ROM
// file's name, nor destroys an earlier file of that name.
#pragma once

#include <string>
#include <vector>

#include "host/files.h"
#include "rom/record_format.h"

namespace rom {

class rom_file {
  public:
    rom_file();
    ~rom_file() { discard(); }
    rom_file(const rom_file&) = delete;
    rom_file& operator=(const rom_file&) = delete;

    // Starts the file `name` (under its temporary name); throws "can't open output file!".
    void create(const std::string& name);
    bool is_open() const { return file_.is_open(); }

    // Room for one record line; record_written() takes the position just past it.
    char* record_space() {
        if (used_ + MAX_RECORD_CHARS > buffer_.size()) write_buffer();
        return buffer_.data() + used_;
    }
    void record_written(char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

    // Writes out the rest, closes the file and gives it its name; throws on failure.
    void complete();
    // Closes and removes the unfinished file; its name keeps whatever it held before.
    void discard();

  private:
    void write_buffer();

    host::out_file file_;
    std::string name_, temp_name_;
    std::vector<char> buffer_;
    size_t used_ = 0;
};

} // namespace rom
