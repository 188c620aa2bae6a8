// The two words every program of the tool set answers alike, before it reads or writes
// anything else: --help and --version. Only an argument that is exactly one of them counts;
// any other word starting with "--" keeps the meaning the program gives it.
//
//   $ romlink --version
//   romlink 1.0.0 (Veltro Rom Linker 3.6b  3-22-88)
//   $ romlink --help
//   Veltro Rom Linker 3.6b  3-22-88
//   usage: romlink [options] file ... [-llib] ...
//   ...
//   See man romlink for details.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"

namespace host {

struct program_info {
    std::string_view name;   // as typed on the command line: "romlink"
    std::string_view banner; // its own banner line, a final line feed ignored; may be empty
    std::string_view usage;  // usage line and option summary, every line ending in a line feed
    // The help's last line; empty: "See man <name> for details."
    std::string_view details = {};
};

// The tool set's version, one for all its programs, set in the build ("1.0.0").
std::string_view toolset_version();

// When an argument is exactly "--help" or "--version" (the first of them counts), prints the
// answer on the standard output and returns true; the caller then ends its run with status 0.
// Returns false, having printed nothing, otherwise.
bool answer_standard_option(const std::vector<std::string>& args, const program_info& program,
                            console& con);

} // namespace host
