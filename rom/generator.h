// The shared front end of motgen and intelgen.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"
#include "rom/record_format.h"

namespace rom {

// One whole run: banner, command line, header check, conversion into ROM files. Everything
// is printed on the standard output; the status is 0 on success (and for the usage text), 1
// after an error.
int run_generator(const record_format& format, const std::vector<std::string>& args,
                  host::console& con);

} // namespace rom
