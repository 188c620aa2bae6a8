// One module's listing, with the size line first and four symbols to a line:
//
//   util.o(util    ): code: 24 data: 4 udata: 0  total: 28 (0x1c)
//     0000 Pg _util     0008 pg loop      0000 Dt _count    0000 Un _printf
//     0000 Gl _buffer
#include "symlist/listing.h"

#include <limits>

#include "host/files.h"
#include "host/print.h"
#include "lib/library.h"
#include "objfmt/obj_reader.h"

namespace symlist {

namespace {

// "file(name    ): " or, for a module without a name, "file: ".
std::string module_prefix(const std::string& file_name, const objfmt::module_header& h) {
    if (h.module_name[0] == 0) return file_name + ": ";
    return host::format("%s(%-8.8s): ", file_name.c_str(), objfmt::module_name_text(h).c_str());
}

// The kind's two-letter tag, its first letter in upper case for a global. A global reference
// is shown as "Gl" when it declares a common block (nonzero value) and as "Ud" when it is a
// library directory definition.
std::string symbol_tag(const objfmt::symbol_record& rec) {
    std::string tag = objfmt::kind_code(rec.kind);
    if (rec.symbol_flags & objfmt::SF_GLOBAL) tag[0] = static_cast<char>(std::toupper(tag[0]));
    if (tag[0] == 'U') {
        if (rec.value_low != 0)
            tag = "Gl";
        else if (rec.symbol_flags & objfmt::SF_DIRECTORY_DEF)
            tag = "Ud";
    }
    return tag;
}

void print_size_line(const std::string& prefix, const objfmt::module_header& h, totals& sums,
                     std::ostream& out) {
    out << prefix;
    if (h.magic == objfmt::MAGIC_LARGE_CODE) out << "Lrg ";
    uint32_t total = h.code_size + h.data_size + h.bss_size;
    host::print(out, "code: %lu data: %lu udata: %lu  total: %lu (0x%lx)",
                static_cast<unsigned long>(h.code_size), static_cast<unsigned long>(h.data_size),
                static_cast<unsigned long>(h.bss_size), static_cast<unsigned long>(total),
                static_cast<unsigned long>(total));
    sums.code += h.code_size;
    sums.data += h.data_size;
    sums.udata += h.bss_size;
}

void print_symbol(const objfmt::symbol_record& rec, const options& opts, std::ostream& out) {
    host::print(out, "  %04x %s ", rec.value_low, symbol_tag(rec).c_str());
    if (!opts.long_form) {
        host::print(out, "%-8.8s", rec.name.c_str());
        return;
    }
    if (rec.symbol_flags & objfmt::SF_VALUE_HIGH)
        host::print(out, "%s# %d  ", rec.kind >= 10 ? "grp" : "seg", rec.value_high);
    if (rec.symbol_flags & objfmt::SF_CODE_COUNT)
        host::print(out, "class# %d  ", rec.code_reloc_count);
    out << rec.name;
}

// The named symbol table, four symbols to a line (one with the long form). A table cut short
// by the end of the file ends the listing at the last whole record.
void print_symbols(objfmt::stream& in, uint64_t module_pos, const objfmt::module_header& h,
                   const std::string& prefix, const options& opts, std::ostream& out) {
    const objfmt::name_rules names{std::numeric_limits<size_t>::max(),
                                   objfmt::name_end::NUL_OR_HIGH_BIT};
    std::vector<objfmt::symbol_record> named; // a table cut short keeps its whole records
    if (in.seek(objfmt::part_pos(module_pos, h.named_pos)))
        objfmt::read_symbol_table(in, h.named_count, true, named, {names});
    int column = 4;
    for (const objfmt::symbol_record& rec : named) {
        if (opts.long_form || column == 4) {
            out << '\n';
            if (opts.file_prefix) out << prefix;
            column = 1;
        } else {
            ++column;
        }
        print_symbol(rec, opts, out);
    }
    out << '\n';
}

void list_module(const std::string& file_name, objfmt::stream& in, const lib::member& m,
                 const options& opts, totals& sums, std::ostream& out) {
    std::string prefix = module_prefix(file_name, m.header);
    if (!opts.no_sizes) print_size_line(prefix, m.header, sums, out);
    ++sums.modules;
    if (opts.no_symbols) {
        out << '\n';
        return;
    }
    print_symbols(in, m.pos, m.header, prefix, opts, out);
}

} // namespace

void list_file(const std::string& file_name, const options& opts, totals& sums, std::ostream& out) {
    objfmt::stream in;
    if (!in.open(file_name)) {
        host::print(out, "Cannot open: %s, err=%d\n", file_name.c_str(), host::last_error());
        return;
    }
    // The walk steps over directory blocks and lists modules; it ends at the first member
    // that is neither, at the end of the file, and after a module of length 0.
    lib::member_walker walker(in);
    lib::member m;
    bool recognized = false;
    while (walker.next(m) && m.kind != lib::member_kind::BAD) {
        recognized = true;
        if (m.kind == lib::member_kind::MODULE) list_module(file_name, in, m, opts, sums, out);
    }
    if (!recognized) host::print(out, "%s: is not an object file.\n", file_name.c_str());
}

} // namespace symlist
