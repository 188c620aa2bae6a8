// elf2obj's command line: elf2obj [options] FILE ..., read in the grammar both bridges share
// (elfkit/arguments.h):
//
//   -o NAME, -n NAME, --entry NAME, --prefix STR   a value apart or after '=' (-o=NAME)
//   --pcrel, --keep-locals, -v, --magic=small, --weak=strong, ...   one word each
// (--help and --version are answered before the command line is read.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "elf2obj/mapping.h"

namespace elf2obj {

extern const char* const USAGE;

struct command_line {
    options opt;
    std::string output, module_name;
    bool verbose = false;
    std::vector<std::string> files;
};

// Reads the arguments; on a fault `error` says what is wrong and nothing is returned.
std::optional<command_line> parse_command_line(const std::vector<std::string>& args,
                                               std::string& error);

} // namespace elf2obj
