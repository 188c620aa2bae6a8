// itemdump: shows the object module at the start of a file as the loader sees it, one line
// per loader item. A line looks like
//
//   Code (0024) (000a): Expr ADD
//                        GBLSYM 3, _count
//                        SMLINT: 4
//
// with the current place (Code, Data or C%3d for a common block), the position of the item
// byte in the file and the location counter of the place.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace dump {

constexpr const char* BANNER = "Tessaly Object Dump Utility - 3.6a - 11-30-87";

// Exit statuses: 0 after a complete dump, 4 on any error.
int run(const std::vector<std::string>& args, host::console& con);

} // namespace dump
