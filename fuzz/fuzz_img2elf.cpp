// img2elf on an arbitrary image and symbol listing. Input: one byte that chooses options, the
// image with a 16-bit length in front, then the listing's text.
//   control bits: 0 --merge, 1 --reset-vector, 2 -e main (instead of bit 1)
// A run that succeeds leaves img.elf; one that fails leaves nothing; neither leaves a
// temporary file.
#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "img2elf/img2elf.h"

namespace {

std::vector<std::string> command(uint8_t control) {
    std::vector<std::string> args;
    if (control & 1) args.push_back("--merge");
    if (control & 4) {
        args.insert(args.end(), {"-e", "main"});
    } else if (control & 2) {
        args.push_back("--reset-vector");
    }
    args.push_back("img");
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    fuzzing::input_reader in(data, size);
    uint8_t control = in.control();
    s.write("img", in.part());
    s.write("img.sym", in.rest());
    int status = s.run(img2elf::run, command(control));

    if (status == 0 && !s.exists("img.elf")) fuzzing::violation("a clean run left no ELF file");
    if (status != 0 && s.exists("img.elf")) fuzzing::violation("a failed run left an ELF file");
    if (host::expand_pattern("img.elf.*").size() != 0)
        fuzzing::violation("a temporary file was left behind");
    return 0;
}
