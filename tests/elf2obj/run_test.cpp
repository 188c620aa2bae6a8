// The test programs converted, linked, made ELF executables by img2elf --merge and run under
// qemu-m68k as a 68000: each exits with the status it computes only when every relocation
// landed where gcc or GNU as meant it.
#include <gtest/gtest.h>

#include "tests/elf2obj/convert_helpers.h"
#include "tests/elf2obj/test_programs.h"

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

TEST(RunUnderQemu, TheAssemblerProgramReachesItsStatusThroughEveryRelocationKind) {
    if (!have_tools({"qemu-m68k"})) return;
    ts::scratch_dir dir;
    ASSERT_TRUE(build_asm_program());
    std::string out;
    ASSERT_EQ(ts::run_command("'" + ts::program_path("img2elf") + "' --merge prog 2>&1", &out), 0)
        << out;
    EXPECT_EQ(ts::run_command("qemu-m68k -cpu m68000 ./prog.elf"), ASM_PROGRAM_STATUS);
}

} // namespace
