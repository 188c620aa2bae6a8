// How the two bridges to ELF report a failure that ends the work on a file: the file at fault
// (an input, an archive member as "lib.a(member.o)", or an output) and the cause, ending with
// what the user can do. Readers, planners and writers throw it; each program's driver catches
// it where the work on one file ends and prints it in its own form. A reader that is not told
// its file's name leaves `file` empty: the failure lies in the input the driver is converting.
#pragma once

#include <string>
#include <utility>

namespace elfkit {

struct failure {
    std::string file;
    std::string cause;
};

[[noreturn]] inline void fail(std::string file, std::string cause) {
    throw failure{std::move(file), std::move(cause)};
}

} // namespace elfkit
