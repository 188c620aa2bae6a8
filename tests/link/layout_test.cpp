// The memory layout seen through whole links: start stub, slots, data and stack placement.
#include <gtest/gtest.h>

#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::read_file;
using testing_support::read_text;
using testing_support::scratch_dir;

struct stub_case {
    const char* name;
    int entry_offset;
    const char* stub; // the first bytes of the root code
};

const stub_case STUBS[] = {
    {"entry at 0: no stub", 0, "4e71"},
    {"BRA.S", 0x10, "6010 4e71"},
    {"last BRA.S", 0x7C, "607c 4e71"},
    {"first JMP (d16,PC)", 0x7D, "4efa 007f 4e71"},
    {"last JMP (d16,PC)", 0x7FF7, "4efa 7ff9 4e71"},
    {"JMP absolute", 0x7FF8, "4ef9 00107ffe 4e71"},
};

TEST(Layout, StartStubBySizeOfTheJump) {
    for (const auto& c : STUBS) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        make("m.r", "module m\ncode_size 0x8000\nnamed pg global|entry " +
                        std::to_string(c.entry_offset) + " start\nABSDATA 4e 71\nTHEEND\n");
        auto r = link({"m", "+c", "100000", "-t"});
        ASSERT_EQ(r.status, 0) << r.out;
        auto stub = hex_bytes(c.stub);
        EXPECT_EQ(slice(read_file("m"), 28, stub.size()), stub);
        const long stub_size = static_cast<long>(stub.size()) - 2;
        EXPECT_EQ(sym_address(read_text("m.sym"), "start"), 0x100000 + stub_size + c.entry_offset);
    }
}

TEST(Layout, StartInAnOverlayJumpsAbsolute) {
    scratch_dir dir;
    make("r.r", "module r\nABSDATA 4e 75\nTHEEND\n");
    make("o.r", "module o\nnamed pg global|entry 2 start\nABSDATA 4e 71 4e 75\nTHEEND\n");
    auto r = link({"r", "+o", "o", "-v"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(slice(read_file("r"), 28, 8), hex_bytes("4ef9 00000002 4e75"));
    EXPECT_NE(
        r.out.find(
            "Hunk: 0   Seg=0\n\t\tFile offset =0x001c size=0x8\n\t\tHtab:0000  0   Stab:0000  0\n"
            "\t\t 3:    1\n"),
        std::string::npos)
        << r.out;
}

TEST(Layout, DataAfterCodeAndStackAfterUninitialisedData) {
    struct {
        const char* options;
        const char* size_line;
        long storg, data_base;
    } const cases[] = {
        {"", "Base: 000000   Code: 000124  Data: 000012  Udata: 000200  Total: 000336", 0x2336,
         0x124},
        {"+s 400", "Base: 000000   Code: 000124  Data: 000012  Udata: 000200  Total: 000336", 0x736,
         0x124},
        {"+j 20000", "Base: 000000   Code: 000124  Data: 000012  Udata: 000200  Total: 000336",
         0x20000, 0x124},
        {"+d 8000", "Base: 000000   Code: 000124  Data: 000012  Udata: 000200  Total: 000336",
         0xA212, 0x8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        scratch_dir dir;
        make("m.r", "module m\ncode_size 0x123\ndata_size 0x10\nbss_size 0x200\nnamed dt global 0 "
                    "d\nTHEEND\n");
        std::vector<std::string> args{"m", "-t"};
        std::string opts = c.options;
        if (!opts.empty()) {
            args.push_back(opts.substr(0, 2));
            args.push_back(opts.substr(3));
        }
        auto r = link(args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(after_banner(r.out), std::string(c.size_line) + "\n");
        const std::string sym = read_text("m.sym");
        EXPECT_EQ(sym_address(sym, "_Storg_"), c.storg);
        EXPECT_EQ(sym_address(sym, "d"), c.data_base);
        auto image = read_file("m");
        const size_t header = c.data_base == 0x8000 ? 36 : 28;
        EXPECT_EQ(image[1], header == 36 ? 0x1B : 0x1A);
        EXPECT_EQ(image.size(), header + 0x124 + 0x12);
    }
}

TEST(Layout, OddDataGetsOneByteEvenDataTwo) {
    for (int data : {0x10, 0x11}) {
        scratch_dir dir;
        make("m.r", "module m\ndata_size " + std::to_string(data) + "\nTHEEND\n");
        auto r = link({"m"});
        EXPECT_EQ(after_banner(r.out),
                  "Base: 000000   Code: 000000  Data: 000012  Udata: 000000  Total: 000012\n");
    }
}

TEST(Layout, ThreeSlotsInAddressOrder) {
    scratch_dir dir;
    // `user` makes short references from the root code to three overlay-free far symbols.
    make("user.r", R"(module user
header_flags short_code_refs
named un global 0 c
named un global 0 a
named un global 0 b
THEEND
)");
    make("far.r",
         "module far\ncode_size 0x8010\nnamed pg global 0x8008 b\nnamed pg global 0x8002 a\n"
         "named pg global 0x800c c\nTHEEND\n");
    make("data.r", "module data\ndata_size 2\nnamed dt global 0 first_data\nTHEEND\n");
    auto r = link({"user", "far", "data", "-t", "-v"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string sym = read_text("user.sym");
    EXPECT_EQ(sym_address(sym, "__H1_org"), 0x8010);
    EXPECT_EQ(sym_address(sym, "first_data"), 0x8010 + 18);
    EXPECT_NE(r.out.find("Jump Table: 12\n"), std::string::npos);
    auto image = read_file("user");
    EXPECT_EQ(slice(image, 28 + 0x8010, 18),
              hex_bytes("4ef9 00008002 4ef9 00008008 4ef9 0000800c"));
}

TEST(Layout, SmallDataModelIsLimitedTo64K) {
    scratch_dir dir;
    make("m.r", "module m\nheader_flags small_data\ndata_size 0x8000\nbss_size 0x8000\nTHEEND\n");
    auto r = link({"m"});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(after_banner(r.out),
              "Base: 000000   Code: 000000  Data: 008002  Udata: 008000  Total: 010002\n"
              "Total data size > 64K! Too large for small data model.\n");
    make("m.r", "module m\ndata_size 0x8000\nbss_size 0x8000\nTHEEND\n");
    EXPECT_EQ(link({"m"}).status, 0);
}

} // namespace
