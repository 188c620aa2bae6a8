// A C program for the 68000 and its start-up, built in both code models: gcc compiles the
// program, GNU as the start-up, elf2obj converts both and romlink links them into "prog".
#pragma once

#include <string>
#include <vector>

namespace elf2obj_test {

struct code_model {
    const char* name;
    const char* gcc_flags;
    std::vector<std::string> elf2obj_options;
};

extern const code_model CODE_MODELS[2];

// The status the program exits with.
constexpr int PROGRAM_STATUS = 34;

// Builds prog (and prog.sym) in the current folder; false after a test failure saying which
// step failed and what it printed.
bool build_program(const code_model& m);

} // namespace elf2obj_test
