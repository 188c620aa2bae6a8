// symlist, the symbol lister: for every object module in the object files and libraries named
// on the command line, a size line and the module's named symbols with their kind tags, and
// totals when more than one module was listed.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace symlist {

// args: options (-l -n -o -s, acting on the files after them) and file names or patterns.
// Status 0, or 4 when no argument is given.
int run(const std::vector<std::string>& args, host::console& con);

} // namespace symlist
