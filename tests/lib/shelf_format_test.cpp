// The libraries the librarian writes, byte for byte: modules re-laid with their symbol tables
// first, which symbols enter the directory, directory blocks filling up between modules, and
// the size limit.
#include <gtest/gtest.h>

#include "lib/library.h"
#include "tests/lib/shelf_fixtures.h"

using namespace shelf_test;
using testing_support::read_file;
using testing_support::scratch_dir;

namespace {

// A module as a compiler writes it (item stream first), with every kind of directory case.
const char* ALPHA_BODY = R"(
named pg global 0 _alpha
named un global 0 _printf             # a reference: not in the directory
named un global|dirdef 16 _common     # a common block the directory offers
named un global|dirdef 0 _nothing     # zero size: not in the directory
named pg code 4 _local                # not global
named dt global|high|code|data 0x10002 _table code=3 data=1
local pg code 8 code=2
local dt high 0x20000
ABSDATA 4e 71 4e 75
USEDATA
ABSDATA 00 01 02
THEEND
)";

const char* BETA_BODY = R"(
named bs global 0 _beta
ABSDATA 4e 75
THEEND
)";

// An item stream that starts one unit after the header (a 4-byte gap the header's items_pos
// steps over): the gap moves with the stream, and items_pos still names the first item.
const char* GAP_BODY = R"(
named pg global 0 _gap
BYTES 00 00 00 00
ABSDATA 4e 75
THEEND
)";

} // namespace

TEST(ShelfFormat, NewLibraryHoldsModulesTablesFirstWithTheirGlobals) {
    scratch_dir dir;
    make("alpha.o", std::string("module alpha") + ALPHA_BODY);
    // Already tables first, as a module extracted from a library: copied unchanged.
    make("beta.o", std::string("module beta\norder tables_first") + BETA_BODY);
    make("gap.o", std::string("module gap\noverride items_pos 10") + GAP_BODY);
    run_result r = shelf({"new", "alpha", "beta", "gap"});
    EXPECT_EQ(r.out, BANNER);
    EXPECT_EQ(r.status, 0);

    bytes expected = fixture::build_or_throw(std::string(R"(library
block
entry alpha _alpha
entry alpha _common
entry alpha _table
entry beta _beta
entry gap _gap
module alpha
order tables_first
)") + ALPHA_BODY + "module beta\norder tables_first\n" +
                                             BETA_BODY +
                                             // tables at 9..12, the gap at 12, items at 13
                                             "module gap\norder tables_first\n"
                                             "override items_pos 13\n" +
                                             GAP_BODY);
    EXPECT_EQ(read_file("new.lib"), expected);
    EXPECT_EQ(listing("new"), row({"**DIR**", "alpha", "beta", "gap"}));
}

TEST(ShelfFormat, LibraryWithoutModulesIsOneEmptyBlock) {
    scratch_dir dir;
    testing_support::write_file("empty.o", {});
    ASSERT_EQ(shelf({"none", "-s", "empty"}).status, 0);
    bytes expected(2048, 0);
    expected[0] = 0x6A;
    expected[1] = 0x61;
    EXPECT_EQ(read_file("none.lib"), expected);
}

// 88 names of 20 characters bring the cursor to 2028; a name of n more characters fits only
// while 2028 + n <= 2043, else it opens a second block after the module.
TEST(ShelfFormat, DirectoryBlockFillsAtTheFitLimit) {
    for (size_t last_len : {15u, 16u}) {
        SCOPED_TRACE(last_len);
        scratch_dir dir;
        std::string symbols, entries;
        for (int k = 0; k < 88; ++k) {
            char name[32];
            snprintf(name, sizeof name, "sym_%016d", k);
            symbols += std::string("named pg global 0 ") + name + "\n";
            entries += std::string("entry big ") + name + "\n";
        }
        std::string last = "L" + std::string(last_len - 1, 'x');
        symbols += "named pg global 0 " + last + "\n";
        std::string body = "module big\n" + symbols + "ABSDATA 4e 75\nTHEEND\n";
        make("big.o", body);
        make("small.o", module_text("small"));
        ASSERT_EQ(shelf({"lib", "-s", "big", "small"}).status, 0);

        std::string lib = "library\nblock\n" + entries;
        std::string big_member =
            "module big\norder tables_first\n" + symbols + "ABSDATA 4e 75\nTHEEND\n";
        std::string small_member =
            "module small\norder tables_first\nnamed pg global 0 _small\nABSDATA 4e 75\nTHEEND\n";
        // The block fills either on the last of big's names or on small's one name; the next
        // block lies after the module being written.
        if (last_len == 15)
            lib += "entry big " + last + "\n" + big_member + small_member +
                   "block\nentry small _small\n";
        else
            lib +=
                big_member + "block\nentry big " + last + "\nentry small _small\n" + small_member;
        EXPECT_EQ(read_file("lib.lib"), fixture::build_or_throw(lib));
        EXPECT_EQ(listing("lib"), last_len == 15 ? row({"**DIR**", "big", "small", "**DIR**"})
                                                 : row({"**DIR**", "big", "**DIR**", "small"}));
    }
}

namespace {
// A module without symbols of exactly `units` 4-byte units: 9 for the header, the rest item
// stream (raw bytes and THEEND).
std::string module_of_units(const std::string& name, unsigned units) {
    std::string text = "module " + name + "\n";
    unsigned raw = 4 * (units - 9) - 1;
    while (raw > 0) {
        unsigned n = std::min(raw, 1000u);
        text += "BYTES";
        for (unsigned k = 0; k < n; ++k)
            text += " 00";
        text += "\n";
        raw -= n;
    }
    return text + "THEEND\n";
}
} // namespace

// Offsets are 16-bit counts of 4-byte units: the last module may end at unit 0xFFFF (byte
// 262140) and no further.
TEST(ShelfFormat, LibraryEndsAtUnit0xFFFF) {
    for (unsigned extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        scratch_dir dir;
        make("m1.o", module_of_units("m1", 16000));
        make("m2.o", module_of_units("m2", 16000));
        make("m3.o", module_of_units("m3", 16000));
        make("m4.o", module_of_units("m4", 65535 - 512 - 48000 + extra));
        make("lib.lib", "library\nblock\nmodule keep\nTHEEND\n");
        bytes before = read_file("lib.lib");
        run_result r = shelf({"lib", "m1", "m2", "m3", "m4"});
        if (extra == 0) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(read_file("lib.lib").size(), 262140u);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, std::string(BANNER) + "Library file too big: can't exceed 262140\n");
            EXPECT_EQ(read_file("lib.lib"), before);
            EXPECT_FALSE(testing_support::exists("lib.$$$"));
        }
    }
}

// The directory chain the librarian writes, read back the way the linker reads it: every
// global name, in module order, leads to the module that defines it, and the blocks found by
// walking the members are the blocks of the chain.
TEST(ShelfFormat, DirectoryReadsBackThroughTheChain) {
    scratch_dir dir;
    std::vector<std::string> args = {"lib", "-s"}, expected_names;
    for (int k = 0; k < 60; ++k) {
        std::string name = "mod" + std::to_string(k), text = "module " + name + "\n";
        for (int s = 0; s < 12; ++s) {
            std::string symbol = "_" + name + "_function_" + std::to_string(s);
            text += "named pg global " + std::to_string(s) + " " + symbol + "\n";
            expected_names.push_back(symbol);
        }
        make(name + ".o", text + "ABSDATA 4e 75\nTHEEND\n");
        args.push_back(name);
    }
    ASSERT_EQ(shelf(args).status, 0);

    objfmt::stream in;
    ASSERT_TRUE(in.open("lib.lib"));
    std::vector<uint64_t> chain;
    std::vector<std::string> names;
    lib::directory_block block;
    uint64_t pos = 0;
    do {
        chain.push_back(pos);
        ASSERT_TRUE(lib::read_directory_block(in, pos, block));
        ASSERT_EQ(block.magic(), lib::LIBRARY_MAGIC);
        for (const lib::directory_entry& e : lib::block_entries(block)) {
            objfmt::module_header h;
            ASSERT_EQ(objfmt::read_module_header(in, 4 * uint64_t(e.module_offset),
                                                 objfmt::ACCEPT_ALL, h),
                      objfmt::condition::OK);
            // "_modK_function_S" is defined by module "modK".
            EXPECT_EQ(e.symbol_name.substr(1, e.symbol_name.find('_', 1) - 1),
                      objfmt::module_name_text(h));
            names.push_back(e.symbol_name);
        }
        pos = 4 * uint64_t(block.next_block());
    } while (pos != 0);
    EXPECT_EQ(names, expected_names);
    EXPECT_GT(chain.size(), 3u);

    std::vector<uint64_t> walked;
    lib::member_walker walk(in);
    lib::member m;
    while (walk.next(m))
        if (m.kind == lib::member_kind::DIRECTORY) walked.push_back(m.pos);
    EXPECT_EQ(walked, chain);
}

// The walk reports a member that is neither a directory block nor a module, with its place,
// and ends there; a header cut by the end of the file ends it quietly.
TEST(LibraryWalk, ABadMemberIsReportedWhereItStands) {
    const std::string library = "library\nblock\nmodule a\nTHEEND\n";
    std::string foreign = "append 12 34"; // 36 bytes, and a magic that is none of the four
    for (int i = 0; i < 34; ++i)
        foreign += " 00";
    struct walk_case {
        const char* what;
        std::string text;
        std::vector<lib::member_kind> kinds;
    } const cases[] = {
        {"bad member after a module",
         library + foreign + "\n",
         {lib::member_kind::DIRECTORY, lib::member_kind::MODULE, lib::member_kind::BAD}},
        {"header cut short",
         library + "append 4a 41 00\n",
         {lib::member_kind::DIRECTORY, lib::member_kind::MODULE}},
    };
    for (const walk_case& c : cases) {
        host::in_file in;
        in.open_bytes(fixture::build_or_throw(c.text));
        lib::member_walker walk(in);
        std::vector<lib::member> members;
        for (lib::member m; walk.next(m);)
            members.push_back(m);
        std::vector<lib::member_kind> kinds;
        for (const lib::member& m : members)
            kinds.push_back(m.kind);
        ASSERT_EQ(kinds, c.kinds) << c.what;
        // Each member starts where the one before it ends.
        EXPECT_EQ(members[1].pos, 2048u) << c.what;
        if (members.size() == 3) {
            EXPECT_EQ(members[2].pos, 2048u + 4 * members[1].header.module_len) << c.what;
        }
    }
}
