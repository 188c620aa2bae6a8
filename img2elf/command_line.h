// img2elf's command line: img2elf [options] IMAGE, read in the grammar both bridges share
// (elfkit/arguments.h: a value apart or after '=', as -o NAME or -o=NAME):
//
//   -o NAME          the ELF file (default: IMAGE.elf)
//   -s FILE          the symbol listing (default: the linker's name for it, IMAGE.sym)
//   -e SYMBOL|HEX    the entry address: a symbol of the listing, else a hexadecimal number
//   --reset-vector   the entry is the long at code base + 4 (the 68000's reset vector)
//   --merge          parts that follow each other in memory share one R W X segment
// (--help and --version are answered before the command line is read.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "img2elf/elf_plan.h"

namespace img2elf {

struct settings {
    std::string image_name;
    std::string listing_name; // the linker's name for the listing unless -s gave one
    std::string output_name;
    plan_options plan;
};

// Reads the arguments; on a fault `error` says what is wrong and nothing is returned.
std::optional<settings> parse_command_line(const std::vector<std::string>& args,
                                           std::string& error);

} // namespace img2elf
