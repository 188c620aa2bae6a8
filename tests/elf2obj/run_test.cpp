// The C program compiled by gcc in both code models, converted, linked, made an ELF
// executable by img2elf --merge and run under qemu-m68k as a 68000: it exits with the status
// it computes only when every relocation of code, data, read-only data and uninitialised data
// landed where gcc meant it.
#include <gtest/gtest.h>

#include "tests/elf2obj/c_program.h"
#include "tests/elf2obj/convert_helpers.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

TEST(RunUnderQemu, TheProgramExitsWithItsStatusInBothCodeModels) {
    if (!have_tools({"qemu-m68k"})) return;
    for (const code_model& m : CODE_MODELS) {
        SCOPED_TRACE(m.name);
        ts::scratch_dir dir;
        ASSERT_TRUE(build_program(m));
        std::string out;
        ASSERT_EQ(ts::run_command("'" + ts::program_path("img2elf") + "' --merge prog 2>&1", &out),
                  0)
            << out;
        EXPECT_EQ(ts::run_command("qemu-m68k -cpu m68000 ./prog.elf"), PROGRAM_STATUS);
    }
}

} // namespace
