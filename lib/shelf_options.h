// The librarian's command line: the library name, then option words whose letters set the
// operation, its position and its target, then the words the operation works on.
#pragma once

#include <string>

#include "lib/shelf_context.h"

namespace lib::shelf {

// Reads the library name and the option words; stops at the first plain word that no option
// asked for (it stays in the word source).
void read_options(context& cx);

// The help text after the banner: the one -h prints, or with `every_option` the one --help
// prints, which also names the options -h leaves out.
std::string help_text(bool every_option);

// The banner (even under -s), the help text, and the end of the run with status 1.
[[noreturn]] void print_help(context& cx);

// Opens a list file named by `name`; words come from it until its end.
void open_list_file(context& cx, const std::string& name);

// The word an option letter needs after it, or a clear stop when there is none.
std::string word_for_option(context& cx, char letter, word_kind kind);

} // namespace lib::shelf
