// elf2obj on an arbitrary file taken as a relocatable ELF object (or, when it begins like
// one, an archive of them): a message, never a crash. A run that succeeds must leave a module
// the shared reader accepts whole (or the archive's library); one that fails must leave no
// output; neither may change the input or leave a temporary file.
#include "elf2obj/elf2obj.h"
#include "fuzz/fuzz_support.h"
#include "host/files.h"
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
    args.push_back("t.o");
    return args;
}

void check_module() {
    host::in_file in;
    if (!in.open("t.r")) fuzzing::violation("the module cannot be opened");
    objfmt::module_header h;
    objfmt::symbol_tables t;
    if (objfmt::read_module_header(in, 0, objfmt::ACCEPT_SMALL_LARGE, h) != objfmt::condition::OK)
        fuzzing::violation("the module's header is refused");
    if (uint64_t(h.module_len) * 4 != in.size())
        fuzzing::violation("the module's length is not its file's");
    if (objfmt::load_symbol_tables(in, 0, h, t) != objfmt::condition::OK)
        fuzzing::violation("the module's symbol tables are cut short");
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
    if (!host::expand_pattern("*.elf2obj-*").empty())
        fuzzing::violation("a temporary file was left");
    const bool module = s.exists("t.r"), library = s.exists("t.o.lib");
    if (status == 0 && module) check_module();
    if (status == 0 && !module && !library) fuzzing::violation("a clean run left no output");
    if (status != 0 && (module || library)) fuzzing::violation("a failed run left an output");
    return 0;
}
