// The state of one librarian run: the flags the command line set, the file names, the open
// files, the name lists and the code model. One context per run, so every run starts clean.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "host/paths.h"
#include "lib/library_writer.h"
#include "lib/shelf_names.h"
#include "lib/shelf_search.h"
#include "lib/shelf_words.h"
#include "objfmt/obj_reader.h"

namespace lib::shelf {

constexpr const char* BANNER = "shelf 3.6a 2-5-88\n";

struct edit_flags {
    bool op_insert = false;       // a, i, b, r
    bool op_move = false;         // m
    bool op_replace = false;      // r
    bool op_delete = false;       // d
    bool op_extract = false;      // x
    bool op_unique = false;       // u
    bool op_table = false;        // t
    bool opt_verbose = false;     // v
    bool pos_after = false;       // a, ma with a target
    bool pos_beginning = false;   // i+, b+, mi+, mb+
    bool pos_end = false;         // a+, ma+, a new library
    bool reading_library = false; // headers come from the old library, not module files
    bool extract_all = false;     // x with no names
};

// A run that writes a new library.
inline bool editing_run(const edit_flags& f) {
    return f.op_insert || f.op_move || f.op_replace || f.op_delete || f.op_unique;
}

enum class code_model { NONE, SMALL, LARGE };

// The banner: still to be printed, suppressed by -s, or printed (the help prints it even
// under -s, once).
enum class banner_state { DUE, SUPPRESSED, PRINTED };

// A module header the pass is looking at, and where it was read.
struct module_at {
    objfmt::module_header header;
    uint64_t pos = 0;
};

struct context {
    context(const std::vector<std::string>& args, host::console& c) : con(c), words(args) {}

    host::console& con;
    word_source words;
    edit_flags flags;
    bool operation_seen = false; // an operation letter (a d i m r u) has been read
    banner_state banner = banner_state::DUE;

    std::string library_name = "shelf.out";
    std::string temp_name;
    std::string object_extension = ".o";
    std::optional<std::string> target; // as typed

    objfmt::stream old_library;
    host::out_file new_library; // under temp_name
    bool temp_created = false;
    bool keep_temp = false; // the new library could not take the old one's name
    library_writer writer;

    objfmt::stream module_file;
    std::string module_path;              // the module file opened last
    std::vector<std::string> input_files; // module and list files read, in order

    move_list moves;
    skip_list skips;
    extract_list extracts;
    code_model model = code_model::NONE;
    std::optional<library_index> index;
};

// Ends the run through run(): banner unless shown or suppressed, the message on the
// standard output, the temporary file deleted, status 1.
struct run_stop {
    int status;
};
[[noreturn]] void fatal(context& cx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void verbose(context& cx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void print_banner(context& cx);

} // namespace lib::shelf
