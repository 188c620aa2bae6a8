// The console a program run writes to, and the bridge from a process's main() to a
// program function that tests and fuzzers can also call in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

struct console {
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false; // only then may a program draw transient status lines
};

// A program's logic: arguments (without the program name) and a console in, exit status out.
using program_fn = int (*)(const std::vector<std::string>& args, console& con);

// Runs `fn` on the process's own arguments, standard output and error output.
int run_main(int argc, char** argv, program_fn fn);

} // namespace host
