// romlink: the ROM linker.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace romlink {

// Links as the arguments say; returns the exit status (the error count, or 10 after a
// fatal error).
int run(const std::vector<std::string>& args, host::console& con);

} // namespace romlink
