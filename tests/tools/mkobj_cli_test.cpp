// The mkobj program: output naming, statuses and messages, in-process and as the built program.
#include <gtest/gtest.h>

#include "host/files.h"
#include "tests/support/test_support.h"
#include "tests/tools/hex.h"
#include "tools/mkobj/cli.h"

using mkobj_test::hex;
using testing_support::exists;
using testing_support::read_file;
using testing_support::run;
using testing_support::write_text;

namespace {

// A two-byte image, so its output is the 28-byte short header plus 2 bytes, 30 in all.
const char* const IMAGE = "image\nbytes 4e 75\n";

TEST(MkobjCli, WritesBesideTheDescriptionOrToOutput) {
    testing_support::scratch_dir dir;
    write_text("rom.img.txt", IMAGE);
    // The default output drops only the last extension: rom.img.txt gives rom.img.
    testing_support::run_result r = run(mkobj::run, {"rom.img.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_file("rom.img").size(), 30u);

    EXPECT_EQ(run(mkobj::run, {"rom.img.txt", "-o", "other"}).status, 0);
    EXPECT_EQ(read_file("other"), read_file("rom.img"));
    // Just these three names remain, so writing leaves no temporary file behind.
    EXPECT_EQ(testing_support::list_dir("."),
              (std::vector<std::string>{"other", "rom.img", "rom.img.txt"}));
}

TEST(MkobjCli, FailuresSayWhyAndLeaveFilesAlone) {
    testing_support::scratch_dir dir;
    write_text("bad.txt", "module m\nSMLINT 16\n");
    write_text("bad", "old");
    testing_support::run_result r = run(mkobj::run, {"bad.txt"});
    EXPECT_EQ(r.status, 1);
    // Description errors carry the description and line but not the mkobj prefix of other errors;
    // the build fails before any writing, so `bad` keeps its old text.
    EXPECT_EQ(r.err, "bad.txt: line 2: SMLINT needs 0..15, not '16'\n");
    EXPECT_EQ(testing_support::read_text("bad"), "old");

    write_text("plain", IMAGE); // no extension: the output would be the description itself
    r = run(mkobj::run, {"plain"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mkobj: plain: the output would replace the description\n");
    EXPECT_EQ(testing_support::read_text("plain"), IMAGE);

    r = run(mkobj::run, {"missing.txt"});
    EXPECT_EQ(r.status, 1);
    // The system's error text after the prefix varies, so only the prefix is checked; no output
    // file is made.
    EXPECT_EQ(r.err.rfind("mkobj: missing.txt: ", 0), 0u) << r.err;
    EXPECT_FALSE(exists("missing"));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a.txt", "b.txt"}, {"a.txt", "-o"}, {"-x"}}) {
        r = run(mkobj::run, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "usage: mkobj DESCRIPTION [-o OUTPUT]\n");
    }
}

// A failure at any step of writing the output leaves the file it would replace as it was, and
// no temporary file beside it.
TEST(MkobjCli, AFailedWriteKeepsTheOldOutput) {
    using host::faults::op;
    testing_support::scratch_dir dir;
    write_text("rom.img.txt", IMAGE);
    write_text("rom.img", "old");
    for (op kind : {op::create, op::write, op::close, op::rename}) {
        // Arms a fault for one kind of file operation during this run only; disarming right after
        // keeps it away from the next iteration and the read-back checks.
        host::faults::arm(kind, 1);
        testing_support::run_result r = run(mkobj::run, {"rom.img.txt"});
        host::faults::disarm();
        EXPECT_EQ(r.status, 1) << int(kind);
        EXPECT_EQ(r.err.rfind("mkobj: rom.img: cannot write: ", 0), 0u) << r.err;
        EXPECT_EQ(testing_support::read_text("rom.img"), "old") << int(kind);
        EXPECT_EQ(testing_support::list_dir("."),
                  (std::vector<std::string>{"rom.img", "rom.img.txt"}))
            << int(kind);
    }
}

TEST(MkobjCli, BuiltProgramRuns) {
    testing_support::scratch_dir dir;
    write_text("m.txt", "module m\nTHEEND\n");
    std::string mkobj = testing_support::program_path("mkobj");
    EXPECT_EQ(testing_support::run_command(mkobj + " m.txt -o m.o"), 0);
    // An empty module is its 36-byte header and a 4-byte item stream holding THEEND and padding.
    EXPECT_EQ(read_file("m.o").size(), 40u);
    // The shell throws away stderr; only a nonzero exit status is required.
    EXPECT_NE(testing_support::run_command(mkobj + " nothing.txt 2>/dev/null"), 0);
}

} // namespace
