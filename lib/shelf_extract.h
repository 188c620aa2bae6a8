// Extracting a module from the library into a file of the current directory named after it.
#pragma once

#include <string>

#include "lib/shelf_context.h"

namespace lib::shelf {

// Whether a module name read from a library may name a file of the current directory: not
// empty, not "." or "..", and without a directory separator.
bool plain_file_name(const std::string& name);

// Writes the module as it is stored in the library to <name><object extension>.
void extract_module(context& cx, const module_at& m);

} // namespace lib::shelf
