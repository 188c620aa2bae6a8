// The test programs convert and link (running them needs img2elf: run_test.cpp): romlink
// accepts the modules of both code models, and the listing holds the symbols of every module.
#include <gtest/gtest.h>

#include "tests/elf2obj/convert_helpers.h"
#include "tests/elf2obj/test_programs.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

TEST(CProgram, ConvertsAndLinksInBothCodeModels) {
    for (const code_model& m : CODE_MODELS) {
        SCOPED_TRACE(m.name);
        ts::scratch_dir dir;
        ASSERT_TRUE(build_program(m));
        std::string listing = ts::read_text("prog.sym");
        for (const char* symbol : {"_start", "main", "table", "pick", "ops"})
            EXPECT_NE(listing.find(symbol), std::string::npos) << symbol << " in\n" << listing;
    }
}

TEST(AssemblerProgram, ConvertsAndLinks) {
    ts::scratch_dir dir;
    ASSERT_TRUE(build_asm_program());
    std::string listing = ts::read_text("prog.sym");
    for (const char* symbol : {"_start", "far_fn", "K"})
        EXPECT_NE(listing.find(symbol), std::string::npos) << symbol << " in\n" << listing;
}

} // namespace
