// The mkobj program: mkobj DESCRIPTION [-o OUTPUT].
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace mkobj {

int run(const std::vector<std::string>& args, host::console& con);

} // namespace mkobj
