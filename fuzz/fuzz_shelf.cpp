// shelf listing, extracting from and editing an arbitrary library, and building a library
// from an arbitrary module file. Input: one byte that chooses the edit, the library with a
// 16-bit length in front, then the module file.
//   control bits 0-2: the edit (unique, append, insert, delete, replace, move, insert before,
//                     create); bit 3: list the new library too; bits 4-5 and 6-7: the two
//                     module names an edit names.
#include "fuzz/fuzz_support.h"
#include "lib/shelf.h"

namespace {

std::vector<std::string> edit_command(uint8_t control) {
    static const char* const NAMES[] = {"one", "two", "m", "util"};
    const std::string target = NAMES[(control >> 4) & 3];
    const std::string other = NAMES[(control >> 6) & 3];
    const std::string list = control & 8 ? "t" : "";
    switch (control & 7) {
    case 0: return {"f.lib", "-su" + list};
    case 1: return {"f.lib", "-sa+" + list, "in.r"};
    case 2: return {"f.lib", "-si+" + list, "in.r"};
    case 3: return {"f.lib", "-sd" + list, target, other};
    case 4: return {"f.lib", "-sr" + list, target, "in.r"};
    case 5: return {"f.lib", "-sma" + list, target, other};
    case 6: return {"f.lib", "-sb" + list, target, "in.r"};
    default: return {"new.lib", "-s" + list, "in.r", "in.r"};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    fuzzing::input_reader in(data, size);
    uint8_t control = in.control();
    s.write("f.lib", in.part());
    s.write("in.r", in.rest());
    s.run(lib::shelf::run, {"f.lib", "-st"});
    s.run(lib::shelf::run, {"f.lib", "-sxv"});
    s.run(lib::shelf::run, edit_command(control));
    return 0;
}
