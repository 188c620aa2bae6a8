// Runs with -g that must stop: each fatal error of the ".dbg" writer and the limits of its
// tables. A stopped run leaves neither the image nor a new ".dbg" file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/files.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::exists;
using testing_support::read_text;
using testing_support::scratch_dir;

// Each failing link here still prints this size line before its error, so every expected output
// starts with SIZE0.
const std::string SIZE0 =
    "Base: 000000   Code: 000000  Data: 000002  Udata: 000000  Total: 000002\n";
// Errors raised while module m of m.r is being read carry this file and module prefix.
const std::string PREFIX = "file: <m.r>(m) ";

// Returns s joined n times; n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct fatal_case {
    const char* name;
    std::string items; // of module m
    std::string message;
};

// Each case goes just past one limit. Structure indexes must lie in 1..512, so 0 and 513 fail, and
// :2 fails when m has declared only one tag. 63 stars plus "i" make a 64-byte type, one more than
// allowed. 257 characters are one over the name limit.
const fatal_case FATALS[] = {
    {"structure index 0", "DBG_TYPEDEF t :0\n", "Bad struct index!"},
    {"structure index 513", "DBG_TYPEDEF t :513\n", "Bad struct index!"},
    {"tag the module has not declared", "DBG_STRUCT_TAG s\nDBG_TYPEDEF t *:2\n",
     "Bad struct index!"},
    {"definition of an undeclared tag", "DBG_STRUCT_DEF 1 1 2 member x 0 i\n", "Bad struct index!"},
    {"member of an undeclared structure", "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 :2\n",
     "Bad struct index!"},
    {"global of an undeclared structure", "named pg global 0 g\nDBG_GLOBAL 0 :1\n",
     "Bad struct index!"},
    {"513 structure tags", repeat("DBG_STRUCT_TAG s\n", 513),
     "More than 512 struct tags in one module!"},
    {"type of 64 bytes", "DBG_AUTO a 0 " + std::string(63, '*') + "i\n",
     "Type string longer than 63 characters."},
    {"member type of 64 bytes",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 " + std::string(63, '*') + "i\n",
     "Type string longer than 63 characters."},
    {"member name of 257 characters",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member " + std::string(257, 'x') + " 0 i\n",
     "Symbol name too long."},
    {"type for a local symbol", "named pg 0 0 x\nDBG_GLOBAL 0 i\n", "Bad symbol typing info. 0"},
};

// The scratch directory is made inside the loop, so each case starts with no files left over from
// the one before.
TEST(DebugFailures, FatalErrorsLeaveNoDebugFile) {
    for (const auto& c : FATALS) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        make("m.r", "module m\n" + c.items + "THEEND\n");
        auto r = link({"-g", "m", "-o", "out"});
        // Status 10 is the fatal-error exit.
        EXPECT_EQ(r.status, 10);
        EXPECT_EQ(after_banner(r.out), SIZE0 + PREFIX + c.message + "\n");
        EXPECT_FALSE(exists("out"));
        EXPECT_FALSE(exists("out.dbg"));
        // ".dbg.$$$" is the temporary name, and it must not be left behind either.
        EXPECT_FALSE(exists("out.dbg.$$$"));
    }
}

// The limits themselves are accepted: 512 tags, a type of 63 bytes, a name of 256.
TEST(DebugFailures, LimitsAreAccepted) {
    scratch_dir dir;
    // This hits each limit exactly: 512 tags, typedef index 512, a 256-character name, and 62
    // stars plus "i" for a 63-byte type.
    make("m.r", "module m\n" + repeat("DBG_STRUCT_TAG s\n", 512) + "DBG_TYPEDEF t :512\n" +
                    "DBG_AUTO " + std::string(256, 'a') + " 0 " + std::string(62, '*') +
                    "i\nTHEEND\n");
    // Without -o the debug file is named after the first module, m.dbg.
    auto r = link({"-g", "m"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(exists("m.dbg"));
}

TEST(DebugFailures, FileThatCannotBeCreated) {
    scratch_dir dir;
    make("m.r", "module m\nTHEEND\n");
    // A directory named out.dbg makes it impossible to create the file under that name.
    ASSERT_EQ(std::system("mkdir out.dbg"), 0);
    auto r = link({"-g", "m", "-o", "out"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(after_banner(r.out), SIZE0 + PREFIX + "Cannot create debugger symbol file out.dbg\n");
    EXPECT_FALSE(exists("out"));
    EXPECT_FALSE(exists("out.dbg.$$$"));
}

// A failed write or rename keeps the ".dbg" file of an earlier link as it was.
TEST(DebugFailures, FailedWriteKeepsTheEarlierFile) {
    // A fault at close is reported as lack of disk space, and a fault at rename as a file that
    // cannot be created. Neither message carries the module prefix.
    struct {
        host::faults::op op;
        std::string output;
    } cases[] = {
        {host::faults::op::close, "Out of disk space!\n"},
        {host::faults::op::rename, "Cannot create debugger symbol file out.dbg\n"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        make("m.r", "module m\nTHEEND\n");
        testing_support::write_text("out.dbg", "from an earlier link");
        host::faults::arm(c.op, 1);
        auto r = link({"-g", "m", "-o", "out"});
        // Disarming right after the link keeps the fault from reaching the next case.
        host::faults::disarm();
        EXPECT_EQ(r.status, 10);
        EXPECT_EQ(after_banner(r.out), SIZE0 + c.output);
        // The old contents must survive, so the new file can only replace out.dbg at the final
        // rename.
        EXPECT_EQ(read_text("out.dbg"), "from an earlier link");
        EXPECT_FALSE(exists("out.dbg.$$$"));
    }
}

TEST(DebugFailures, DebugFileNamingAnInputIsRefused) {
    scratch_dir dir;
    make("x.dbg", "module m\nTHEEND\n");
    const auto before = testing_support::read_file("x.dbg");
    auto r = link({"-g", "x.dbg"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(after_banner(r.out),
              SIZE0 + "file: <x.dbg>(m) Output file <x.dbg> is one of the input files!\n");
    // The refused input must stay byte for byte as it was.
    EXPECT_EQ(testing_support::read_file("x.dbg"), before);

    // Nor may it replace the output image.
    make("m.r", "module m\nTHEEND\n");
    // Here the image itself would be named out.dbg, the same name the debug file would get.
    r = link({"-g", "m", "-o", "out.dbg"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(after_banner(r.out),
              SIZE0 + PREFIX + "Debugger symbol file out.dbg would replace the output image!\n");
    EXPECT_FALSE(exists("out.dbg"));
}

} // namespace
