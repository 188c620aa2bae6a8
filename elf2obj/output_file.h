// elf2obj's outputs, modules and libraries alike, are built under a temporary name beside their
// own and take it only when whole: a failed run leaves an existing file as it was, and no
// temporary file.
#pragma once

#include <string>

#include "host/files.h"
#include "host/staged_file.h"

namespace elf2obj {

struct output_file {
    host::staged_file staged;
    host::out_file file; // writes into the staged file

    bool create(const std::string& name) {
        return staged.create(name) && file.open_descriptor(staged.descriptor());
    }
    bool commit() { return file.close() && staged.commit(false); }
};

} // namespace elf2obj
