// The librarian's files: the names it derives, the module files named by the words, opening
// the old and the new library, and the end of a run, where the new library takes the old
// one's place.
#pragma once

#include <string>

#include "lib/shelf_context.h"

namespace lib::shelf {

// The library a name given on the command line means: the name, with ".lib" appended when it
// holds no '.' (a dot that begins a path component, as in "./rt" or "../rt", does not count).
std::string library_file_name(const std::string& name);

// The library's temporary file, in the library's folder: its file name with everything from
// its last '.' on replaced by ".$$$" (appended when it has none).
std::string make_temp_name(const std::string& library_name);

// The path a module-file word names: the word, with the object extension appended when the
// file-name part (after the last '/', else the last '\') has no '.'.
std::string module_file_path(const std::string& word, const std::string& extension);

// Stops a run with a name longer than the host takes.
void check_name_length(context& cx, const std::string& name);

// Stops a run that would read the library's temporary file as one of its inputs.
[[noreturn]] void temp_is_an_input(context& cx, const std::string& name);

// Every module or list file passes here before it is opened: never the temporary file, and
// remembered, so that a new library never takes the place of one of them.
void note_input(context& cx, const std::string& path);

// Opens the module file named by the next word (following -f list files on the way). False
// when the words are used up.
bool open_next_module_file(context& cx);

enum class after_open { RUN_PASS, DONE };

// Opens the old library and/or creates the temporary file, as the operation needs. A run
// that only lists the library does so here and is DONE.
after_open open_library_files(context& cx);

// Finishes the new library, lists, and puts the new library in the old one's place.
void end_of_run(context& cx);

// After a failed run: the temporary file is closed and deleted unless it must be kept.
void discard_temp(context& cx);

} // namespace lib::shelf
