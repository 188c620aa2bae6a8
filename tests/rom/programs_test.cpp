// The built programs, run as processes on a fixture built by the mkobj program.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using namespace testing_support;

TEST(RomPrograms, ConvertAnImageFromTheCommandLine) {
    scratch_dir dir;
    write_text("prog.txt", "image\ncode_size 3\ncode_base 0x400\nbytes 01 02 03\n");
    ASSERT_EQ(run_command(program_path("mkobj") + " prog.txt -o prog"), 0);

    std::string out;
    EXPECT_EQ(run_command(program_path("motgen") + " -a3 prog", &out), 0);
    EXPECT_EQ(out, "MOTGEN 3.6a 6/7/88\n");
    EXPECT_EQ(read_text("prog.m00"),
              "S0070000004844521A\r\nS207000000010203F2\r\nS804000400F7\r\n");

    EXPECT_EQ(run_command(program_path("intelgen") + " -e prog", &out), 0);
    EXPECT_EQ(read_text("prog.e00"), ":020000000103FA\r\n:00000001FF\r\n");

    EXPECT_EQ(run_command(program_path("intelgen") + " -a prog", &out), 1);
    EXPECT_EQ(out, "INTELGEN 3.6a 6/7/88\nillegal argument a\n");
    EXPECT_EQ(run_command(program_path("motgen"), &out), 0);
    EXPECT_TRUE(out.starts_with("MOTGEN 3.6a 6/7/88\nusage: motgen [-options] infile\n"));
}

} // namespace
