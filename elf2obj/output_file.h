// elf2obj's libraries are built under a temporary name beside their own and take it only when
// whole: a failed run leaves an existing library as it was, and no temporary file. The library
// writer seeks back to finish its directory, so it writes through an out_file opened on the
// staged file's descriptor (a module, written whole, goes to the staged file directly).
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
