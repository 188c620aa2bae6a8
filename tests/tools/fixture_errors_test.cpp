// Faults in descriptions are reported with the line they are on.
#include <gtest/gtest.h>

#include "tools/mkobj/fixture.h"

namespace {

// One description paired with the exact message that build must report for it.
struct error_case {
    const char* text;
    const char* error;
};

TEST(FixtureErrors, ReportTheLineAndWhatIsWrong) {
    const error_case cases[] = {
        {"", "line 1: empty description: start with module, library or image"},
        {"# only a comment\n\nthing\n",
         "line 3: the description must start with module, library or image, not 'thing'"},
        {"module m\n\n  # comment\nSMLINT 16\n", "line 4: SMLINT needs 0..15, not '16'"},
        {"module m\nTHEEND SMLNEG 0", "line 2: SMLNEG needs -16..-1, not '0'"},
        {"module m\nSPACE 0", "line 2: SPACE needs 1..4096, not '0'"},
        {"module m\nHUGINT 0x100000000", "line 2: HUGINT needs -0x80000000..0xFFFFFFFF, not "
                                         "'0x100000000'"},
        {"module m\nGBLSYM", "line 2: GBLSYM needs a number"},
        {"module m\nMEDINT 12x", "line 2: MEDINT needs -2048..2047, not '12x'"},
        {"module abcdefghi", "line 1: module name 'abcdefghi' is longer than 8 characters"},
        {"module m\nFOO 1", "line 2: unknown statement 'FOO' in an object file"},
        {"module m\nTHEEND FOO", "line 2: unknown item 'FOO'"},
        {"module m\nmagic huge", "line 2: magic needs small, large, third or 0..65535, not 'huge'"},
        {"module m\norder random", "line 2: order needs items_first or tables_first, not 'random'"},
        {"module m\noverride size 1",
         "line 2: override needs named_count, local_count, items_pos, named_pos, locals_pos or "
         "module_len, not 'size'"},
        {"module m\nnamed xx 0 0 a", "line 2: symbol kind needs 0..255 or ab pg dt oc rf ov un "
                                     "wk bs gr ps ss ms cm cl, not 'xx'"},
        {"module m\nnamed pg global|far 0 a", "line 2: unknown symbol flag 'far'"},
        {"module m\nnamed pg global 0 a code=1", "line 2: code= needs the flag code (0x04)"},
        {"module m\nlocal pg data 0 data=x", "line 2: data= needs 0..65535"},
        {"module m\nlocal pg 0 0 extra", "line 2: unexpected 'extra'"},
        {"module m\nnamed pg 0 0", "line 2: symbol name is missing"},
        {"module m\nheader_flags big", "line 2: unknown header flag 'big'"},
        {"module m\nABSDATA", "line 2: ABSDATA needs at least 1 hex byte"},
        {"module m\nABSDATA 0 1 2 3 4 5 6 7 8 9 a b c d e f 10",
         "line 2: ABSDATA takes 1..16 bytes, not 17"},
        {"module m\nABSDATA 4e7", "line 2: ABSDATA needs hex bytes like 4e 75, not '4e7'"},
        {"module m\nEXPR PLUS", "line 2: EXPR needs an operator (ADD SUB MUL DIV MOD AND OR XOR "
                                "RSH LSH NOT NEG HIGH LOW SEG, NONE or 0..15), not 'PLUS'"},
        {"module m\nSEGREL up 1", "line 2: SEGREL needs dst or src, not 'up'"},
        {"module m\nSEGREL dst 128", "line 2: SEGREL distance needs 0..127, not '128'"},
        {"module m\nDBG_TYPEDEF t **", "line 2: type '**' has no base letter (one of cCiIlLfdv:)"},
        {"module m\nDBG_TYPEDEF t i3", "line 2: type 'i3' goes on after its base letter"},
        {"module m\nDBG_GLOBAL 1 *:", "line 2: type '*:' needs a tag number 0..65535 after ':'"},
        {"module m\nDBG_AUTO x 70000 i", "line 2: frame offset needs -32768..65535, not '70000'"},
        {"module m\nDBG_AUTO x 4", "line 2: TYPE is missing"},
        {"module m\nDBG_AUTO \"x 4 i", "line 2: quoted name is not closed"},
        {"module m\nDBG_AUTO \"\\q\" 4 i", "line 2: bad escape in quoted name (use \\\\, \\\" or "
                                           "\\xNN)"},
        {"module m\nmemberkind 300 x 0 i", "line 2: member kind needs 0..255, not '300'"},
        {"module m\nTHEEND\ntruncate 41\n",
         "line 3: truncate 41 is beyond the end of the file (40 bytes)"},
        {"module m\nappend", "line 2: append needs at least 1 hex byte"},
        {"library x", "line 1: unexpected 'x'"},
        {"library\nentry a b", "line 2: 'entry' before the first block or module"},
        {"library\nblock\nentry a b\nentry nosuch c\nmodule a",
         "line 4: no module has the label 'nosuch'"},
        {"library\nblock\nentry a b\nmodule a\nmodule a",
         "line 3: label 'a' names two modules (give one a label)"},
        {"library\nblock\nentry @x b", "line 3: entry @N needs N in 0..65535, not '@x'"},
        {"library\nblock\nlabel x", "line 3: unknown statement 'label' in a directory block"},
        {"library\nmodule a\nnext 3", "line 3: unknown statement 'next' in a library module"},
        {"image\nheader 30", "line 2: header needs 28 or 36"},
        {"image\nbytes 1 zz", "line 2: bytes needs hex bytes like 4e 75, not 'zz'"},
        {"image\nfill 2 256", "line 2: fill byte needs 0..255, not '256'"},
        {"image\nentry a b", "line 2: unknown statement 'entry' in an image"},
    };
    // Each case is checked three ways: build fails, the message is exact, and the output ends
    // empty. The text is printed with each failure to name the case.
    for (const error_case& c : cases) {
        // out starts with two bytes, so the empty check below shows that a failed build clears
        // what was there.
        std::vector<uint8_t> out{1, 2};
        std::string error;
        EXPECT_FALSE(fixture::build(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(out.empty()) << c.text;
    }
    // build_or_throw reports the same kind of failure as std::runtime_error.
    EXPECT_THROW(fixture::build_or_throw("module m\nSMLINT 16"), std::runtime_error);
}

TEST(FixtureErrors, FullDirectoryBlockIsRefused) {
    std::string text = "library\nblock\n";
    for (int i = 0; i < 200; ++i)
        text += "entry @1 symbol_" + std::to_string(i) + "\n";
    std::string error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(fixture::build(text, out, error));
    EXPECT_EQ(error, "line 168: the entries overflow the 2048-byte directory block");
}

// A module longer than 16-bit positions can describe needs its positions given by override.
TEST(FixtureErrors, LongModuleNeedsOverrides) {
    // 1024 BYTES items of 256 bytes each, 262144 bytes in all.
    std::string items;
    for (int i = 0; i < 1024; ++i) {
        items += "BYTES";
        for (int j = 0; j < 256; ++j)
            items += " 31";
        items += "\n";
    }
    std::string error;
    std::vector<uint8_t> out;
    EXPECT_FALSE(fixture::build("module big\n" + items, out, error));
    EXPECT_EQ(error, "line 1: module named_pos 65545 does not fit 16 bits (give it with override)");
    // With named_pos, locals_pos and module_len all given as 0, the build succeeds.
    std::string fixed = "module big\noverride named_pos 0\noverride locals_pos 0\n"
                        "override module_len 0\n" +
                        items;
    ASSERT_TRUE(fixture::build(fixed, out, error)) << error;
    // The output is the 262144 item bytes plus 36 more, 262180 in all.
    EXPECT_EQ(out.size(), 36u + 1024u * 256u);
}

} // namespace
