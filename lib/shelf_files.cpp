#include "lib/shelf_files.h"

#include "host/durable.h"
#include "host/paths.h"
#include "host/print.h"
#include "lib/shelf_listing.h"
#include "lib/shelf_options.h"

namespace lib::shelf {

namespace {

void open_old_library(context& cx) {
    if (!cx.old_library.open(cx.library_name))
        fatal(cx, "Cannot open library: %s!\n", cx.library_name.c_str());
}

void create_temp(context& cx) {
    // A library whose own name is its temporary name would be emptied by creating it.
    if (host::names_one_of(cx.temp_name, {cx.library_name}))
        fatal(cx, "Cannot use %s as a library: it is its own temporary file\n",
              cx.library_name.c_str());
    // A name the new library could not take (a directory, a device) is refused before any
    // work, so that no temporary file is left waiting for a rename that cannot be.
    if (!host::may_replace(cx.library_name))
        fatal(cx, "Cannot open library: %s!\n", cx.library_name.c_str());
    // Creating the temporary file empties whatever had its name: never a file the run is
    // still to read. (A module or list file named in a list file is caught when it is opened.)
    for (const std::string& word : cx.words.command_line_words_ahead())
        if (host::names_one_of(cx.temp_name, {module_file_path(word, cx.object_extension), word}))
            temp_is_an_input(cx, word);
    if (!cx.new_library.create(cx.temp_name))
        fatal(cx, "Cannot open library: %s!\n", cx.library_name.c_str());
    cx.temp_created = true;
}

// The new library replaces the old one in a single rename, once its bytes are on the disk:
// at every moment the name holds either the whole old library or the whole new one.
void replace_library(context& cx) {
    // A new library never takes the place of a file it was made from; an edited one replaces
    // the old library, which it may also have read as a module file.
    if (!cx.old_library.is_open() && host::names_one_of(cx.library_name, cx.input_files))
        fatal(cx, "Library %s is one of the input files!\n", cx.library_name.c_str());
    if (!cx.new_library.close()) fatal(cx, "Error closing output file!");
    if (!host::sync_file(cx.temp_name)) fatal(cx, "Error closing output file!");
    cx.old_library.close();
    if (!host::rename_file(cx.temp_name, cx.library_name)) {
        std::string why = host::error_text();
        cx.keep_temp = true;
        fatal(cx, "Cannot rename %s to %s: %s\n", cx.temp_name.c_str(), cx.library_name.c_str(),
              why.c_str());
    }
    cx.temp_created = false;
    host::sync_directory_of(cx.library_name);
}

void list_new_library(context& cx) {
    objfmt::stream in;
    if (!in.open(cx.temp_name)) fatal(cx, "Cannot open library: %s!\n", cx.temp_name.c_str());
    list_members(cx, in);
}

} // namespace

std::string library_file_name(const std::string& name) {
    return host::first_extension_dot(name) == std::string::npos ? name + ".lib" : name;
}

std::string make_temp_name(const std::string& library_name) {
    return host::library_passing_name(library_name);
}

void check_name_length(context& cx, const std::string& name) {
    if (name.size() > host::PATH_NAME_LIMIT) fatal(cx, "Name too long: %s\n", name.c_str());
}

void temp_is_an_input(context& cx, const std::string& name) {
    fatal(cx, "Cannot read %s: it is the temporary file of the library\n", name.c_str());
}

void note_input(context& cx, const std::string& path) {
    if (cx.temp_created && host::names_one_of(path, {cx.temp_name})) temp_is_an_input(cx, path);
    cx.input_files.push_back(path);
}

std::string module_file_path(const std::string& word, const std::string& extension) {
    const bool has_dot = host::module_word_file_part(word).find('.') != std::string::npos;
    return has_dot ? word : word + extension;
}

bool open_next_module_file(context& cx) {
    for (;;) {
        std::optional<std::string> word = cx.words.next_word(word_kind::ANY);
        if (!word) return false;
        if ((*word)[0] == '-') {
            if (word->size() > 1 && ((*word)[1] == 'f' || (*word)[1] == 'F')) {
                open_list_file(cx, word_for_option(cx, (*word)[1], word_kind::PLAIN));
                continue;
            }
            fatal(cx, "Inappropriate option: %s\n", word->c_str() + 1);
        }
        std::string path = module_file_path(*word, cx.object_extension);
        check_name_length(cx, path);
        cx.module_file.close();
        note_input(cx, path);
        if (!cx.module_file.open(path)) fatal(cx, "Cannot open input: %s\n", path.c_str());
        cx.module_path = path;
        verbose(cx, "Reading file '%s'\n", path.c_str());
        return true;
    }
}

after_open open_library_files(context& cx) {
    edit_flags& f = cx.flags;
    check_name_length(cx, cx.library_name);
    cx.temp_name = make_temp_name(cx.library_name);
    check_name_length(cx, cx.temp_name);
    f.reading_library = true;

    bool no_input = !cx.words.command_line_words_left() && !cx.words.list_open();
    if (!f.op_insert && !f.op_move && !f.op_delete && !f.op_unique && !f.op_extract) {
        if (f.op_table && no_input) {
            open_old_library(cx);
            list_members(cx, cx.old_library);
            return after_open::DONE;
        }
        // No operation: a new library from the module files that follow.
        f.op_insert = f.pos_end = true;
        if (no_input) fatal(cx, "No input for new library\n");
        create_temp(cx);
    } else if (editing_run(f)) {
        open_old_library(cx);
        create_temp(cx);
    } else {
        open_old_library(cx);
    }
    if (cx.temp_created && begin_library(cx.writer, cx.new_library) != write_result::OK)
        fatal(cx, "Error writing library!\n");
    return after_open::RUN_PASS;
}

void end_of_run(context& cx) {
    bool editing = editing_run(cx.flags);
    if (editing && (!finish_library(cx.writer) || !cx.new_library.flush()))
        fatal(cx, "Error writing final lib header!");
    if (cx.flags.op_table) {
        if (editing)
            list_new_library(cx);
        else
            list_members(cx, cx.old_library);
    }
    if (editing) replace_library(cx);
}

void discard_temp(context& cx) {
    if (!cx.temp_created || cx.keep_temp) return;
    cx.new_library.close();
    host::remove_file(cx.temp_name);
    cx.temp_created = false;
}

} // namespace lib::shelf
