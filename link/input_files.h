// Input files: finds an object file or library (default extension ".r", the CLIB68
// directories), tells the two apart by their first word, journals the file for pass 2, and
// reads every module of an object file or searches a library's directory once.
#pragma once

#include <optional>
#include <string>

#include "host/paths.h"
#include "link/context.h"

namespace romlink {

void process_file(context& ctx, const std::string& name, bool is_library);

// Candidate names for `name` in each directory of the ";"-separated list `dirs`, in order.
std::vector<std::string> search_candidates(const std::string& name, const std::string& dirs);

} // namespace romlink
