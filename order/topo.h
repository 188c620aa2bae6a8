// topo, the library orderer: reads a list of object module files and writes the same names
// again in an order in which each module comes before every module whose symbols it uses,
// so that a single pass over a library built in that order finds everything it needs.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace order {

// args: [-v] [infile [outfile]]. Status 0, or 1 after any failure.
int run(const std::vector<std::string>& args, host::console& con);

} // namespace order
