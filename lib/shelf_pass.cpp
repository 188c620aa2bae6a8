#include "lib/shelf_pass.h"

#include <algorithm>
#include <cstring>

#include "host/paths.h"
#include "host/print.h"
#include "lib/shelf_extract.h"
#include "lib/shelf_files.h"
#include "lib/shelf_search.h"

namespace lib::shelf {

namespace {

constexpr uint16_t HEADER_UNITS = objfmt::MODULE_HEADER_SIZE / 4;

objfmt::stream& current_input(context& cx) {
    return cx.flags.reading_library ? cx.old_library : cx.module_file;
}

void skip_module(objfmt::stream& in, const module_at& m) {
    in.seek(objfmt::part_pos(m.pos, m.header.module_len));
}

code_model model_of(context& cx, uint16_t magic) {
    switch (magic) {
    case objfmt::MAGIC_SMALL_CODE:
    case objfmt::MAGIC_THIRD_KIND: return code_model::SMALL;
    case objfmt::MAGIC_LARGE_CODE: return code_model::LARGE;
    default: fatal(cx, "Invalid object module\n");
    }
}

// A nameless module is named after the module file it came from: the path without its
// extension and directories, cut to 8 characters.
void name_from_path(const std::string& path, char (&name)[8]) {
    const std::string base = host::module_name_from_path(path);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, base.data(), std::min(base.size(), sizeof name));
}

// ---- placing new and moved modules ----

// Copies the modules of the remaining module files; tells how many.
size_t insert_module_files(context& cx) {
    cx.flags.reading_library = false;
    module_at m;
    size_t copied = 0;
    for (; read_next_header(cx, m); ++copied)
        copy_module(cx, m, cx.module_file);
    cx.flags.reading_library = true;
    return copied;
}

// The first module named `key` from the old library's current position on.
std::optional<uint64_t> find_module(context& cx, const std::string& key) {
    verbose(cx, "Searching for module '%.8s'\n", key.c_str());
    const uint64_t from = cx.old_library.tell();
    if (!cx.index) cx.index = index_library(cx.old_library);
    return search_from(*cx.index, key, from);
}

void pull_module(context& cx, name_entry& e) {
    objfmt::stream& lib = cx.old_library;
    const uint64_t resume = lib.tell();
    module_at m;
    if (e.seen) {
        lib.seek(e.library_offset);
        if (!read_next_header(cx, m)) fatal(cx, "Bad seek to pullmod\n");
        copy_module(cx, m, lib);
    } else {
        std::optional<uint64_t> at = find_module(cx, e.name);
        if (!at) fatal(cx, "%.8s: No such module in library!\n", e.name.c_str());
        lib.seek(*at);
        if (!read_next_header(cx, m)) fatal(cx, "Bad seek to pullmod\n");
        copy_module(cx, m, lib);
        cx.skips.add(e.name); // the pass drops it when it gets there
    }
    lib.seek(resume);
}

void move_listed_modules(context& cx) {
    for (name_entry& e : cx.moves.entries) {
        verbose(cx, "Moving module '%.8s'\n", e.name.c_str());
        pull_module(cx, e);
    }
}

// Places the new or moved modules; a replaced target needs at least one to take its place,
// or the run would drop it and put nothing there.
void place(context& cx, const module_at& target) {
    if (cx.flags.op_insert) {
        if (insert_module_files(cx) == 0 && cx.flags.op_replace)
            fatal(cx, "No module to put in place of '%.8s'\n", target.header.module_name);
    } else if (cx.flags.op_move) {
        move_listed_modules(cx);
    }
}

// The module at the target (its header just read): the new or moved modules go after it or
// before it; a replaced target is dropped. A target that is itself to be moved counts as
// met at the placement, so it is moved to where it stands and appears once.
void handle_target(context& cx, module_at& m) {
    objfmt::stream& lib = cx.old_library;
    const edit_flags& f = cx.flags;
    bool target_moves = false;
    if (name_entry* e = f.op_move ? cx.moves.find(name_key(m.header.module_name)) : nullptr) {
        e->library_offset = m.pos;
        e->seen = target_moves = true;
    }
    const bool drop_target = f.op_replace || target_moves;
    if (f.pos_after) {
        if (drop_target)
            skip_module(lib, m);
        else
            copy_module(cx, m, lib);
        place(cx, m);
        return;
    }
    // Moved modules are searched for from the target on.
    if (f.op_move) lib.seek(m.pos);
    place(cx, m);
    if (f.op_move) lib.seek(m.pos + objfmt::MODULE_HEADER_SIZE);
    if (drop_target)
        skip_module(lib, m);
    else
        copy_module(cx, m, lib);
}

} // namespace

void collect_names(context& cx) {
    const edit_flags& f = cx.flags;
    if (!f.op_move && !f.op_delete && !f.op_extract) return;
    bool any = false;
    while (std::optional<std::string> word = cx.words.next_word(word_kind::PLAIN)) {
        any = true;
        if (f.op_move)
            cx.moves.add(*word);
        else if (f.op_delete)
            cx.skips.add(name_key(*word));
        else
            cx.extracts.add(*word);
    }
    if (any) return;
    if (f.op_extract)
        cx.flags.extract_all = true;
    else
        fatal(cx, "No list on input\n");
}

bool read_next_header(context& cx, module_at& m) {
    const edit_flags& f = cx.flags;
    if (!f.reading_library && !cx.module_file.is_open() && !open_next_module_file(cx)) return false;
    for (;;) {
        objfmt::stream& in = current_input(cx);
        const uint64_t pos = in.tell();
        objfmt::header_status st;
        if (in.is_open()) objfmt::read_module_header(in, pos, objfmt::ACCEPT_ALL, m.header, &st);
        if (st.found == objfmt::header_found::SHORT) {
            if (f.reading_library || !open_next_module_file(cx)) return false;
            continue;
        }
        m.pos = pos;
        const objfmt::module_header& h = m.header;
        if (st.found == objfmt::header_found::DIRECTORY) {
            in.seek(pos + DIRECTORY_BLOCK_SIZE);
            continue;
        }
        // A length shorter than the header would step backwards.
        if (h.module_len < HEADER_UNITS) fatal(cx, "Invalid object module\n");
        if (cx.skips.contains(name_key(h.module_name))) {
            if (f.opt_verbose && (f.op_delete || f.op_unique))
                host::print(cx.con.out, "Deleting module '%.8s'\n", h.module_name);
            skip_module(in, m);
            continue;
        }
        code_model model = model_of(cx, h.magic);
        if (cx.model != code_model::NONE && cx.model != model)
            fatal(cx, "mixing large and small code\n");
        cx.model = model;
        return true;
    }
}

void copy_module(context& cx, module_at& m, objfmt::stream& in) {
    objfmt::module_header& h = m.header;
    if (h.module_name[0] == 0) name_from_path(cx.module_path, h.module_name);
    if (cx.flags.op_unique) cx.skips.add(name_key(h.module_name));
    verbose(cx, "Copying module '%.8s'\n", h.module_name);
    switch (add_module(cx.writer, h, in, m.pos)) {
    case write_result::OK: return;
    case write_result::TOO_BIG:
        fatal(cx, "Library file too big: can't exceed %ld\n", long(MAX_LIBRARY_BYTES));
    case write_result::WRITE_FAILED: fatal(cx, "Error writing library!\n");
    case write_result::BAD_MODULE: fatal(cx, "Invalid object module\n");
    case write_result::NAME_TOO_LONG:
        fatal(cx, "Symbol name too long in module '%.8s'\n", h.module_name);
    }
}

void editing_pass(context& cx) {
    edit_flags& f = cx.flags;
    const std::optional<std::string> target_key =
        cx.target ? std::optional<std::string>(name_key(*cx.target)) : std::nullopt;
    module_at m;
    while (read_next_header(cx, m)) {
        const std::string key = name_key(m.header.module_name);
        if ((cx.target && key == *target_key) || f.pos_beginning) {
            cx.target.reset();
            f.pos_beginning = false;
            handle_target(cx, m);
        } else if (name_entry* e = f.op_move ? cx.moves.find(key) : nullptr) {
            e->library_offset = m.pos; // the last one met before the placement is moved
            e->seen = true;
            skip_module(cx.old_library, m);
        } else if (f.op_extract && (f.extract_all || cx.extracts.contains(key))) {
            extract_module(cx, m);
            cx.extracts.use(key);
        } else if (editing_run(f)) {
            copy_module(cx, m, cx.old_library);
        } else {
            skip_module(cx.old_library, m);
        }
    }
}

void end_of_pass(context& cx) {
    edit_flags& f = cx.flags;
    if (cx.target)
        host::print(cx.con.out, "Warning: target module '%s' not found in library\n",
                    cx.target->c_str());
    // An at-the-beginning placement in a library without modules is carried out here too.
    if (!cx.target && !f.pos_end && !f.pos_beginning) return;
    if (f.op_move)
        move_listed_modules(cx);
    else if (f.op_insert)
        insert_module_files(cx);
}

} // namespace lib::shelf
