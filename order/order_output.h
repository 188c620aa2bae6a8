// Where the order goes: the standard output, or the named outfile. An outfile that is a plain
// file (or does not exist yet) is written through a temporary file beside it and renamed into
// place, so that a failed run leaves the old file (which may be the input list) untouched.
#pragma once

#include <ostream>
#include <string>

#include "host/files.h"

namespace order {

class order_output {
  public:
    explicit order_output(std::ostream& out) : out_(&out) {}
    ~order_output();

    bool create(const std::string& path); // false: the file cannot be created
    void write_line(const std::string& file_name);
    bool finish(); // false: the file could not be written completely

  private:
    std::ostream* out_;
    host::out_file file_;
    std::string path_, temp_path_;
};

} // namespace order
