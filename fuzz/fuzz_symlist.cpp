// symlist on an arbitrary object file or library, in the short form with its sizes and
// totals and in the long form with one line per symbol.
#include "fuzz/fuzz_support.h"
#include "symlist/symlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    s.write("f.o", fuzzing::bytes(data, data + size));
    s.run(symlist::run, {"f.o", "f.o"});
    s.run(symlist::run, {"-lo", "f.o"});
    return 0;
}
