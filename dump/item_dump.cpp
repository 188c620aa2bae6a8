#include "dump/item_dump.h"

#include <ostream>

#include "dump/dump_context.h"
#include "host/print.h"
#include "host/standard_options.h"

namespace dump {

namespace {

constexpr int FAILED = 4;
constexpr const char* USAGE = "usage: itemdump file\n";

// Reads the named records and, directly after them, the local records. The names must fit
// the buffer that the header's table positions leave for them; a header that leaves less
// than nothing cannot be served. A table cut by the end of the file keeps what was read; a
// name runs up to the end of the file, so the record it ends keeps the name as far as it goes.
bool load_tables(dump_context& ctx, const objfmt::module_header& h) {
    int64_t name_bytes = (int64_t(h.locals_pos) - h.named_pos) * 4 - 4 * int64_t(h.named_count);
    if (name_bytes < 0) return false;
    objfmt::table_rules rules;
    rules.names = {NAME_LIMIT, objfmt::name_end::NUL_OR_HIGH_BIT};
    rules.keep_cut_name = true;
    ctx.in.seek(objfmt::part_pos(0, h.named_pos));
    if (objfmt::read_symbol_table(ctx.in, h.named_count, true, ctx.symbols.named, rules) ==
        objfmt::condition::OK)
        objfmt::read_symbol_table(ctx.in, h.local_count, false, ctx.symbols.locals, rules);
    return true;
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"itemdump", BANNER, USAGE}, con)) return 0;
    std::ostream& out = con.out;
    out << BANNER << '\n';
    if (args.size() != 1) {
        out << USAGE;
        return FAILED;
    }
    objfmt::stream in;
    if (!in.open(args[0])) {
        host::print(out, "Cannot open input file: %s\n", args[0].c_str());
        return FAILED;
    }
    objfmt::module_header h;
    if (objfmt::read_module_header(in, 0, objfmt::ACCEPT_SMALL_LARGE, h) != objfmt::condition::OK) {
        out << "Bad object file!";
        return FAILED;
    }
    if (h.magic == objfmt::MAGIC_LARGE_CODE) out << "Large code model used.\n";

    dump_context ctx{out, in};
    if (!load_tables(ctx, h)) {
        out << "Not enough memory!";
        return FAILED;
    }
    in.seek(objfmt::part_pos(0, h.items_pos));
    std::string line;
    for (;;) {
        line.clear();
        item_result r = dump_item(ctx, line);
        if (r == item_result::CUT) break;
        out << line << '\n';
        if (r == item_result::LAST) break;
    }
    out.flush();
    return 0;
}

} // namespace dump
