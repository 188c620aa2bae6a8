// img2elf: a linked ROM image and its symbol listing in, an ELF executable out, so that
// disassemblers, debuggers and emulators of today show the program with its names.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace img2elf {

// Exit status 0, or 1 after a message naming the file and the cause (nothing is written).
int run(const std::vector<std::string>& args, host::console& con);

} // namespace img2elf
