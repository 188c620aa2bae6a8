// topo on arbitrary object files. Input: up to 8 module files, each but the last one with a
// 16-bit length in front; the list file names them in that order.
#include "fuzz/fuzz_support.h"
#include "order/topo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int MAX_FILES = 8;
    fuzzing::session s;
    fuzzing::input_reader in(data, size);
    std::string list;
    for (int i = 0; i < MAX_FILES && !in.empty(); ++i) {
        std::string name = "m" + std::to_string(i) + ".o";
        s.write(name, i + 1 < MAX_FILES ? in.part() : in.rest());
        list += name + "\n";
    }
    s.write("list", list);
    s.run(order::run, {"-v", "list", "out"});
    return 0;
}
