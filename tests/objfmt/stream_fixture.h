// Opens a byte sequence as a reader stream: in memory, or through a file where a test is
// about the reader's buffer, whose edges only a file has.
#pragma once

#include <string>

#include "objfmt/obj_reader.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace objfmt_test {

struct byte_stream {
    objfmt::stream in;

    explicit byte_stream(const testing_support::bytes& data) { in.open_bytes(data); }
};

struct file_stream {
    testing_support::scratch_dir dir;
    objfmt::stream in;

    explicit file_stream(const testing_support::bytes& data) {
        testing_support::write_file(dir.file("data"), data);
        in.open(dir.file("data"));
    }
};

// The bytes of a one-module object file described as fixture text.
inline testing_support::bytes module_bytes(const std::string& text) {
    return fixture::build_or_throw(text);
}

} // namespace objfmt_test
