// elf2obj: converts relocatable ELF objects for the 68000 (GNU as, gcc -m68000) into object
// modules, one module per input, so new code links with romlink beside older modules.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace elf2obj {

int run(const std::vector<std::string>& args, host::console& con);

} // namespace elf2obj
