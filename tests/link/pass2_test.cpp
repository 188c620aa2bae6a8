// Pass 2: items, evaluation, counted errors, the page cache, and modules placed exactly
// where pass 1 and the layout put their symbols.
#include <gtest/gtest.h>

#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::read_file;
using testing_support::read_text;
using testing_support::scratch_dir;

// Links one module holding `items` (in its code) with the code at 0x1000 and returns the
// root code bytes.
std::vector<uint8_t> code_of(const std::string& items, const std::string& symbols = "") {
    scratch_dir dir;
    make("m.r", "module m\n" + symbols + items + "THEEND\n");
    auto r = link({"m", "+c", "1000"});
    EXPECT_EQ(r.status, 0) << r.out;
    auto image = read_file("m");
    const uint32_t code_size =
        (uint32_t(image[2]) << 24) | (uint32_t(image[3]) << 16) | (image[4] << 8) | image[5];
    return slice(image, 28, code_size);
}

struct item_case {
    const char* name;
    const char* items;
    const char* bytes;
};

const item_case ITEMS[] = {
    {"literal words", "SMLINT 7\nSMLNEG -1\nMEDINT -2048\nLRGINT -2\n", "0007 ffff f800 fffe"},
    {"long and byte", "HUGINT 0x12345678\nBEXPR INT 0x1ff\nABSDATA 00\n", "12345678 ff00"},
    {"code references", "CODEREF 4\nLRGCODE 0x10\nLEXPR CODEREF 2\n", "1004 1010 00001002"},
    {"space", "SPACE 3\nABSDATA aa\n", "000000aa"},
    {"operators",
     "EXPR MUL INT 6 INT 7\nEXPR DIV INT -7 INT 2\nEXPR MOD INT 7 INT -2\nEXPR RSH INT -8 INT 1\n",
     "002a fffd 0001 fffc"},
    {"division by zero", "EXPR DIV INT 9 INT 0\nEXPR MOD INT 9 INT 0\n", "0000 0009"},
    {"SEG reverses a mask", "EXPR SEG INT 1\nEXPR SEG INT 0x00ff\n", "8000 ff00"},
    {"unary and nested", "EXPR NEG EXPR NOT INT 0\nEXPR LSH INT 1 INT 0x10003\n", "0001 0008"},
    {"USECODE and USEDATA resume", "ABSDATA 11\nUSEDATA\nABSDATA 22\nUSECODE\nABSDATA 33\n",
     "1133"},
    {"debug items are skipped", "DBG_SOURCE_LINE 3\nDBG_AUTO i -4 i\nNLINE\nABSDATA 44\n", "44"},
};

TEST(Pass2, ItemsAndEvaluation) {
    for (const auto& c : ITEMS) {
        SCOPED_TRACE(c.name);
        auto expected = hex_bytes(c.bytes);
        auto code = code_of(c.items);
        code.resize(std::min(code.size(), expected.size()));
        EXPECT_EQ(code, expected);
    }
}

TEST(Pass2, DifferenceOfAddressesIsAbsoluteAndASumKeepsItsHunk) {
    // The first WREL reaches through the base register (small_data_base 0x9006), the
    // second stays PC-relative.
    EXPECT_EQ(code_of("ABSDATA 41 fa\nWREL EXPR SUB LCLSYM 1 LCLSYM 0\nABSDATA 41 fa\nWREL EXPR "
                      "ADD INT 2 LCLSYM 1\n",
                      "local pg 0 0\nlocal pg 0 4\n"),
              hex_bytes("41ed 6ffe 41fa 0000"));
}

TEST(Pass2, SlotAddressesExceptInLongContext) {
    // `f` has a slot: a word gets the slot, a LEXPR the symbol itself.
    scratch_dir dir;
    make("a.r", "module a\nheader_flags short_code_refs\nnamed un global 0 f\n"
                "ABSDATA 4e ba\nWREL GBLSYM 0\nLEXPR GBLSYM 0\nGBLSYM 0\nTHEEND\n");
    make("b.r", "module b\ncode_size 0x8002\nnamed pg global 0x8000 f\nTHEEND\n");
    auto r = link({"a", "b"});
    ASSERT_EQ(r.status, 0) << r.out;
    // a: 10 bytes, b at 0x0a, f = 0x800a, code 0x800c = data base = slot.
    EXPECT_EQ(slice(read_file("a"), 28, 10), hex_bytes("4ead 8002 0000800a 800c"));
}

TEST(Pass2, CountedErrorsLeaveACompleteImageWithMagicZero) {
    scratch_dir dir;
    make("m.r", R"(module m
named pg global 0x200 far
named dt global 0 d
ABSDATA 60
BREL CODEREF 2
ABSDATA 60
BREL GBLSYM 0
ABSDATA 4e 71
SEGREL dst 2 GBLSYM 0
ABSDATA 30 39
SEGREL src 2 HUGINT 0x12345
ABSDATA 30 39
SEGREL src 2 INT 0x7fff
ABSDATA 30 39
SEGREL src 2 INT 0x7fff
THEEND
)");
    auto r = link({"m", "+d", "10000"});
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_EQ(after_banner(r.out),
              "Base: 000000   Code: 000014  Data: 000002  Udata: 000000  Total: 000016\n"
              "file: <m.r>(m) Short branch to next location @pc=1\n"
              "file: <m.r>(m) Branch out of range @pc=3\n"
              "file: <m.r>(m) Can't do PC rel as dest @pc=6\n"
              "file: <m.r>(m) Attempt to use SMALL reference to $12345.\n"
              "file: <m.r>(m) Data ref out of range -- remake with large data model\n");
    EXPECT_EQ(read_file("m"),
              hex_bytes("0000 00000014 00000002 00000000 00000000 00000000 00000000 0001"
                        "00010000 00010002"
                        "6000 60fc"
                        "4031 01fa" // destination field left 0, PC-relative word
                        "302d a347" // 0x12345 - 0x17ffe
                        "302d 0001" // 0x7fff - 0x17ffe, out of range
                        "302d 0001" // reported once per module
                        "0000"));
}

TEST(Pass2, PageCacheKeepsEveryByteOfALargeImage) {
    // 120 KB of code is more than the 80 cached pages; the jump table and the header are
    // written after pass 2 into pages long evicted.
    scratch_dir dir;
    std::string big = "module big\nheader_flags short_code_refs\nnamed un global 0 tail\nABSDATA "
                      "4e b9\nLEXPR GBLSYM 0\n"
                      "ABSDATA 4e ba\nWREL GBLSYM 0\n";
    for (int i = 0; i < 30; ++i)
        big += "SPACE 4096\n";
    big += "ABSDATA 11 22\nTHEEND\n";
    make("big.r", big);
    make("tail.r", "module tail\nnamed pg global 0 tail\nABSDATA 4e 75\nTHEEND\n");
    auto r = link({"big", "tail"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto image = read_file("big");
    const size_t code = 10 + 30 * 4096 + 2 + 2; // tail at 0x1e00c
    ASSERT_EQ(image.size(), 28 + code + 8);
    EXPECT_EQ(slice(image, 0, 6), hex_bytes("601a 0001e00e"));
    EXPECT_EQ(slice(image, 28, 10), hex_bytes("4eb9 0001e00c 4ead 8002"));
    EXPECT_EQ(slice(image, 28 + code - 4, 12), hex_bytes("1122 4e75 4ef9 0001e00c 0000"));
    for (size_t i = 28 + 10; i < 28 + code - 4; ++i)
        if (image[i] != 0) FAIL() << "byte " << i;
}

TEST(Pass2, TraceShowsPageWrites) {
    scratch_dir dir;
    make("m.r", "module m\nABSDATA 4e 75\nTHEEND\n");
    auto r = link({"-x", "m"});
    EXPECT_EQ(after_banner(r.out).substr(0, 2), "m\n");
    EXPECT_NE(r.out.find("\nW  - 0\nHunk: 0"), std::string::npos) << r.out;
}

// +a with a 2-byte start stub: each module must start where the listing says.
TEST(Pass2, AlignedModulesAfterAnOddStartLieWhereTheirSymbolsAre) {
    scratch_dir dir;
    make(
        "a.r",
        "module a\nnamed pg global|entry 2 start\nnamed pg global 0 a\nABSDATA aa aa aa\nTHEEND\n");
    make("b.r", "module b\nnamed pg global 0 b\nABSDATA bb bb\nTHEEND\n");
    make("c.r", "module c\nnamed pg global 0 c\nABSDATA cc\nTHEEND\n");
    auto r = link({"+a", "a", "b", "c", "-t", "+c", "1000"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string sym = read_text("a.sym");
    auto image = read_file("a");
    for (auto [name, byte] : {std::pair{"a", 0xaa}, {"b", 0xbb}, {"c", 0xcc}}) {
        long at = sym_address(sym, name);
        ASSERT_GE(at, 0x1000) << name;
        EXPECT_EQ(image.at(28 + at - 0x1000), byte) << name << " at " << std::hex << at;
    }
    EXPECT_EQ(sym_address(sym, "b"), 0x1006);
    EXPECT_EQ(sym_address(sym, "c"), 0x100a);
}

// +a switched on and off between files: pass 2 follows what pass 1 did for each module.
TEST(Pass2, AlignmentToggledBetweenFilesIsFollowedPerModule) {
    scratch_dir dir;
    make("a.r", "module a\nnamed pg global 0 a\nABSDATA aa\nTHEEND\n");
    make("b.r", "module b\nnamed pg global 0 b\nABSDATA bb bb bb\nTHEEND\n");
    make("c.r", "module c\nnamed pg global 0 c\nABSDATA cc\nTHEEND\n");
    auto r = link({"+a", "a", "+a", "b", "c", "-t"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string sym = read_text("a.sym");
    EXPECT_EQ(sym_address(sym, "b"), 4);
    EXPECT_EQ(sym_address(sym, "c"), 7);
    EXPECT_EQ(slice(read_file("a"), 28, 8), hex_bytes("aa000000 bbbbbbcc"));
}

// The last overlay module switches to its data and back, and the module after it has no
// code: both stand at the very end of the image without writing there.
TEST(Pass2, OverlayMayEndAtTheEndOfTheImage) {
    scratch_dir dir;
    make("root.r", "module root\nABSDATA 4e 75\nTHEEND\n");
    make("ov.r", "module ov\nABSDATA 4e 71\nUSEDATA\nABSDATA 01\nUSECODE\nTHEEND\n"
                 "module dat\nUSEDATA\nABSDATA 02\nTHEEND\n");
    auto r = link({"root", "+o", "ov"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("root"), hex_bytes("601a 00000002 00000004 00000000 00000000 00000000 "
                                           "00000000 0001 4e75 0102 0000 4e71"));
}

TEST(Pass2, ModuleCutShortIsACountedError) {
    scratch_dir dir;
    make("b.r", "module b\nnamed pg global 0 b\nABSDATA bb\nTHEEND\n");
    // With the tables first, cutting the file's end cuts only the item stream.
    make("a.r", "module cut\norder tables_first\ncode_size 4\nnamed pg global 0 a\nABSDATA 4e 71 "
                "4e\nTHEEND\n");
    auto bytes = read_file("a.r");
    bytes.resize(bytes.size() - 4); // drop the last item bytes and THEEND
    testing_support::write_file("a.r", bytes);
    auto r = link({"a", "b", "-t"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out),
              "Base: 000000   Code: 000006  Data: 000002  Udata: 000000  Total: 000008\n"
              "file: <a.r>(cut) Object module ends before THEEND: the file is cut short.\n");
    auto image = read_file("a");
    EXPECT_EQ(slice(image, 0, 2), hex_bytes("0000"));
    EXPECT_EQ(sym_address(read_text("a.sym"), "b"), 4);
    EXPECT_EQ(image.at(28 + 4), 0xbb); // b still lies where the listing says
}

} // namespace

namespace {

// Only root code symbols have jump-table slots: a reference that would go through the slot
// of an overlay symbol is a counted error, not a jump to nowhere.
TEST(Pass2, ReferencesThroughAMissingSlotAreCountedErrors) {
    const char* ROOT = "module root\nheader_flags short_code_refs\nnamed un global 0 ov_fn\n"
                       "ABSDATA 4e ba\nWREL GBLSYM 0\n"     // JSR ov_fn(PC)
                       "USEDATA\nLEXPR GBLSYM 0\nTHEEND\n"; // its address in the data
    const char* OV1 = "module ov1\nnamed pg global 0 ov_fn\nABSDATA 4e 75\nTHEEND\n";
    const char* OV2 = "module ov2\nheader_flags short_code_refs\nnamed un global 0 ov_fn\n"
                      "ABSDATA 4e ba\nWREL GBLSYM 0\nTHEEND\n";
    const std::string ROOT_ERROR = "file: <root.r>(root) Symbol ov_fn in overlay 1 has no "
                                   "jump-table slot!\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string errors;
    } cases[] = {
        {"root calls into an overlay", {"root", "+o", "ov1"}, ROOT_ERROR + ROOT_ERROR},
        {"overlay named first",
         {"-o", "root", "+o", "ov1", "+o0", "root"},
         ROOT_ERROR + ROOT_ERROR},
        {"overlay calls another",
         {"-o", "root", "+o", "ov1", "+o", "ov2"},
         "file: <ov2.r>(ov2) Symbol ov_fn in overlay 1 has no jump-table slot!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        make("root.r", ROOT);
        make("ov1.r", OV1);
        make("ov2.r", OV2);
        auto r = link(c.args);
        EXPECT_NE(r.status, 0);
        const std::string out = after_banner(r.out);
        EXPECT_EQ(out.substr(out.find('\n') + 1), c.errors);
        EXPECT_EQ(slice(read_file("root"), 0, 2), hex_bytes("0000"));
    }
}

// The file holds every byte of the image: what no module writes at its end is zeros.
TEST(Pass2, ImageFileIsAsLongAsItsHunks) {
    const struct {
        const char* name;
        std::string modules;
        std::vector<std::string> args;
        size_t written; // the bytes that items write, at the front
        size_t size;
    } cases[] = {
        {"996 bytes of code, no data",
         "module m\ncode_size 996\nABSDATA 4e 75\nTHEEND\n",
         {"m"},
         28 + 2,
         28 + 996 + 2},
        {"header claims more data",
         "module m\ndata_size 2000\nUSEDATA\nABSDATA 01\nTHEEND\n",
         {"m"},
         28 + 1,
         28 + 2002},
        {"overlay tail",
         "module m\nABSDATA 4e 75\nTHEEND\n",
         {"m", "+o", "ov"},
         28 + 6,
         28 + 2 + 2 + 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        make("m.r", c.modules);
        make("ov.r", "module ov\ncode_size 1500\nABSDATA 4e 71\nTHEEND\n");
        auto r = link(c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto image = read_file("m");
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(slice(image, c.written, c.size), std::vector<uint8_t>(c.size - c.written));
    }
}

// Addresses are 32-bit numbers that wrap: code at and around 2 GB maps into the file as
// code at any other address.
TEST(Pass2, CodeAtAndAcrossTwoGigabytes) {
    const struct {
        const char* base;
        const char* image;
    } cases[] = {
        {"80000000", "601a 0000000a 0000000a 00000000 00000000 00000000 80000000 0001"
                     "6002 4e71 4e75 80000004 8000000a 80000004 0000"},
        {"7ffffffe", "601a 0000000a 0000000a 00000000 00000000 00000000 7ffffffe 0001"
                     "6002 4e71 4e75 80000002 80000008 80000002 0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        scratch_dir dir;
        make("m.r", "module m\nnamed pg global|entry 2 go\nABSDATA 4e 71 4e 75\nLEXPR CODEREF 2\n"
                    "USEDATA\nLEXPR DATAREF 0\nLEXPR GBLSYM 0\nTHEEND\n");
        auto r = link({"+c", c.base, "m"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file("m"), hex_bytes(c.image));
    }
}

} // namespace
