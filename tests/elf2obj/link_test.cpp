// The C program of c_program.h, compiled by gcc in both code models, converts and links:
// romlink accepts the modules, lays out the a5 references of the PC-relative model, and the
// linked program lists the symbols of both modules where their parts put them.
#include <gtest/gtest.h>

#include "tests/elf2obj/c_program.h"
#include "tests/elf2obj/convert_helpers.h"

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

} // namespace
