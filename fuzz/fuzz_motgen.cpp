// motgen on an arbitrary output image. Input: one byte that chooses the options (see
// rom_options.h), then the image.
#include "fuzz/fuzz_support.h"
#include "fuzz/rom_options.h"
#include "rom/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    fuzzing::input_reader in(data, size);
    uint8_t control = in.control();
    s.write("image", in.rest());
    s.run(rom::run_motgen, fuzzing::rom_options(control, true));
    return 0;
}
