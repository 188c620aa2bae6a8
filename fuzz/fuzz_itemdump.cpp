// itemdump on an arbitrary file.
#include "dump/item_dump.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    s.write("f.o", fuzzing::bytes(data, data + size));
    s.run(dump::run, {"f.o"});
    return 0;
}
