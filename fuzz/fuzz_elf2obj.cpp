// elf2obj on an arbitrary file taken as a relocatable ELF object (or, when it begins like
// one, an archive of them): a message, never a crash. A run that succeeds must leave a module
// the shared reader accepts whole, its items placing exactly the code and data it announces
// (or the archive's library, every module of it so); one that fails must leave no output;
// neither may change the input or leave a temporary file.
#include "elf2obj/elf2obj.h"
#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "lib/library.h"
#include "objfmt/obj_reader.h"

namespace {

// The control byte's bits choose the options.
std::vector<std::string> options_of(uint8_t control) {
    std::vector<std::string> args;
    if (control & 0x01) args.push_back("--pcrel");
    if (control & 0x02) args.push_back("--rodata=data");
    if (control & 0x04) args.push_back("--keep-locals");
    if (control & 0x08) args.push_back("--any-cpu");
    if (control & 0x10) args.push_back("--prefix=_");
    if (control & 0x20) args.push_back("--weak=error");
    if (control & 0x40) args.insert(args.end(), {"--entry", "main"});
    // Weak definitions and alignment beyond 2 are refused by default: accepted, they reach
    // the mapping and the module checks below.
    if (control & 0x80) args.insert(args.end(), {"--weak=strong", "--align=even"});
    args.push_back("t.o");
    return args;
}

// The item stream read item by item with its operand expressions, as the linker reads it: it
// must end in THEEND inside the module and place exactly the code and the data the header
// announces.
void check_items(host::in_file& in, uint64_t module_pos, const objfmt::module_header& h) {
    if (!in.seek(objfmt::part_pos(module_pos, h.items_pos)))
        fuzzing::violation("the item stream lies outside the module");
    const uint64_t module_end = objfmt::part_pos(module_pos, h.module_len);
    uint64_t placed[2] = {}; // code, data
    bool in_data = false;
    for (;;) {
        objfmt::loader_item item;
        if (objfmt::read_item(in, item) != objfmt::condition::OK || in.tell() > module_end)
            fuzzing::violation("the item stream is cut short");
        const objfmt::item_row& row = objfmt::item_row_of(item.code);
        if (!row.linked || row.form == objfmt::operand_form::DEBUG)
            fuzzing::violation(std::string("an item the linker does not take: ") + row.name);
        if (row.kind == objfmt::item_kind::THEEND) break;
        if (row.kind == objfmt::item_kind::USEDATA) in_data = true;
        if (row.kind == objfmt::item_kind::USECODE) in_data = false;
        // A value item at top level is its expression's first node: its operands follow.
        objfmt::expression operand;
        for (uint8_t k = 0; k < item.operands_follow; ++k)
            if (objfmt::read_expression(in, operand) != objfmt::condition::OK)
                fuzzing::violation(std::string("a bad operand expression after ") + row.name);
        placed[in_data] += row.placed != objfmt::PLACED_BY_OPERAND ? row.placed
                           : row.kind == objfmt::item_kind::SPACE  ? item.number + 1u
                                                                   : item.data_len;
    }
    if (in.tell() > module_end) fuzzing::violation("the item stream runs past the module");
    if (placed[0] != h.code_size || placed[1] != h.data_size)
        fuzzing::violation("the items place " + std::to_string(placed[0]) + " bytes of code and " +
                           std::to_string(placed[1]) + " of data, the header announces " +
                           std::to_string(h.code_size) + " and " + std::to_string(h.data_size));
}

void check_module(host::in_file& in, uint64_t module_pos, const objfmt::module_header& h) {
    objfmt::symbol_tables t;
    if (objfmt::load_symbol_tables(in, module_pos, h, t) != objfmt::condition::OK)
        fuzzing::violation("the module's symbol tables are cut short");
    check_items(in, module_pos, h);
}

void check_module_file() {
    host::in_file in;
    if (!in.open("t.r")) fuzzing::violation("the module cannot be opened");
    objfmt::module_header h;
    if (objfmt::read_module_header(in, 0, objfmt::ACCEPT_SMALL_LARGE, h) != objfmt::condition::OK)
        fuzzing::violation("the module's header is refused");
    if (uint64_t(h.module_len) * 4 != in.size())
        fuzzing::violation("the module's length is not its file's");
    check_module(in, 0, h);
}

// Every module of the library, each read as a module file is.
void check_library_file() {
    host::in_file in;
    if (!in.open("t.o.lib")) fuzzing::violation("the library cannot be opened");
    lib::member_walker walk(in);
    lib::member m;
    while (walk.next(m)) {
        if (m.kind == lib::member_kind::BAD)
            fuzzing::violation("the library holds a foreign member");
        if (m.kind == lib::member_kind::MODULE) check_module(in, m.pos, m.header);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::input_reader in(data, size);
    const uint8_t control = in.control();
    const fuzzing::bytes object = in.rest();
    fuzzing::session s;
    s.write("t.o", object);
    int status = s.run(elf2obj::run, options_of(control));
    if (s.read("t.o") != object) fuzzing::violation("the input was changed");
    for (const std::string& name : host::expand_pattern("*"))
        if (name != "t.o" && name != "t.r" && name != "t.o.lib")
            fuzzing::violation("a temporary file was left: " + name);
    const bool module = s.exists("t.r"), library = s.exists("t.o.lib");
    if (status == 0 && module) check_module_file();
    if (status == 0 && library) check_library_file();
    if (status == 0 && !module && !library) fuzzing::violation("a clean run left no output");
    if (status != 0 && (module || library)) fuzzing::violation("a failed run left an output");
    return 0;
}
