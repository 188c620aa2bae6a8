// shelf, the librarian: builds libraries of object modules and edits them (append, insert,
// move, replace, delete, keep one module per name, extract, list), always writing the new
// library into a temporary file that replaces the old one only when the run succeeds.
#pragma once

#include <string>
#include <vector>

#include "host/console.h"

namespace lib::shelf {

// The program's in-process entry: arguments without the program name; 0 or 1.
int run(const std::vector<std::string>& args, host::console& con);

} // namespace lib::shelf
