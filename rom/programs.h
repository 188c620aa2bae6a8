// The two ROM image generators as in-process program functions: arguments (without the
// program name) and a console in, exit status out.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace rom {

int run_motgen(const std::vector<std::string>& args, host::console& con);
int run_intelgen(const std::vector<std::string>& args, host::console& con);

} // namespace rom
