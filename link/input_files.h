// Input files: finds an object file or library (default extension ".r", the CLIB68
// directories), tells the two apart by their first word, journals the file for pass 2, and
// reads every module of an object file or searches a library's directory once.
#pragma once

#include <optional>
#include <string>

#include "link/context.h"

namespace romlink {

constexpr size_t FILE_NAME_LIMIT = 63;

void process_file(context& ctx, const std::string& name, bool is_library);

// The part of a name after its directory prefix, as used for the extension test.
std::string file_part(const std::string& name);

// `name` with its last "." and what follows replaced by `extension`, or with `extension`
// appended when it has no "."; a dot that begins a path component ("./main", "../main",
// ".build/main") is not an extension's.
std::string change_extension(const std::string& name, const std::string& extension);

// Candidate names for `name` in each directory of the ";"-separated list `dirs`, in order.
std::vector<std::string> search_candidates(const std::string& name, const std::string& dirs);

} // namespace romlink
