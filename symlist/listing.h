// Listing the modules of one file: every module of an object file or library, found by
// walking the members one after the other.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace symlist {

// Option flags; each is switched on by its letter for the rest of the command line.
struct options {
    bool long_form = false;   // l: one symbol per line, with segment, class and whole name
    bool no_sizes = false;    // n: no size line, no totals
    bool file_prefix = false; // o: every symbol line starts with the module's prefix
    bool no_symbols = false;  // s: the size line only
};

// Sizes over all files, as 32-bit sums, and how many modules were listed.
struct totals {
    uint32_t code = 0, data = 0, udata = 0;
    unsigned long modules = 0;
};

void list_file(const std::string& file_name, const options& opts, totals& sums, std::ostream& out);

} // namespace symlist
