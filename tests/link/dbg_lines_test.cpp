// Line blocks of the ".dbg" file: the one- and two-byte codes of the line stream, blocks that
// fill up, and when lines are recorded at all.
#include <gtest/gtest.h>

#include "tests/link/dbg_helpers.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::read_file;
using testing_support::scratch_dir;

// SPACE items that advance the code by n bytes.
std::string advance(unsigned n) {
    std::string s;
    for (; n > 4096; n -= 4096)
        s += "SPACE 4096\n";
    return n ? s + "SPACE " + std::to_string(n) + "\n" : s;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Links one module whose items follow DBG_SOURCE_LINE 1 at address 0.
dbg_view link_lines(const std::string& items, const std::vector<std::string>& more_args = {}) {
    make("m.r", "module m\nDBG_SOURCE_LINE 1\n" + items + "THEEND\n");
    std::vector<std::string> args{"-g", "m"};
    args.insert(args.end(), more_args.begin(), more_args.end());
    auto r = link(args);
    EXPECT_EQ(r.status, 0) << r.out;
    return dbg_view(read_file("m.dbg"));
}

std::vector<uint8_t> stream_of(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> s(block.begin() + 10, block.end());
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

struct code_case {
    unsigned distance;
    const char* stream;
};

TEST(DebugLines, DisplacementCodes) {
    const code_case cases[] = {
        {0, "00 ff"},         {0x7F, "7f ff"},      {0x80, "80 80 ff"},
        {0x1234, "92 34 ff"}, {0x7DFF, "fd ff ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        scratch_dir dir;
        dbg_view v = link_lines(advance(c.distance) + "NLINE\n");
        ASSERT_EQ(v.line_blocks.size(), 1u);
        EXPECT_EQ(stream_of(v.line_blocks[0]), hex_bytes(c.stream));
    }
}

TEST(DebugLines, DisplacementOf0x7E00IsFatal) {
    scratch_dir dir;
    make("m.r", "module m\nDBG_SOURCE_LINE 1\nNLINE\n" + advance(0x7E00) + "NLINE\nTHEEND\n");
    auto r = link({"-g", "m"});
    EXPECT_EQ(r.status, 10);
    EXPECT_NE(r.out.find("file: <m.r>(m) Line displacement too large: 32256  line=3\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(testing_support::exists("m.dbg"));
}

// 53 one-byte codes leave one byte: a two-byte code does not fit, so FF closes the block and
// the line starts a new one. 54 codes fill the stream: the next line starts a new block
// without a code (and without FF in the full one).
TEST(DebugLines, FullStreamsStartNewBlocks) {
    {
        scratch_dir dir;
        dbg_view v = link_lines(repeat("SPACE 1\nNLINE\n", 53) + advance(0x80) + "NLINE\n");
        ASSERT_EQ(v.line_blocks.size(), 2u);
        EXPECT_EQ(stream_of(v.line_blocks[0]), hex_bytes(repeat("01", 53) + "ff"));
        // Line 55 at 53 + 0x80.
        EXPECT_EQ(slice(v.line_blocks[1], 0, 12), hex_bytes("3930 b500 0000 0000 3700 ff00"));
    }
    {
        scratch_dir dir;
        dbg_view v = link_lines(repeat("SPACE 1\nNLINE\n", 55));
        ASSERT_EQ(v.line_blocks.size(), 2u);
        EXPECT_EQ(stream_of(v.line_blocks[0]), hex_bytes(repeat("01", 54)));
        // Line 56 at 55, and nothing after it.
        EXPECT_EQ(slice(v.line_blocks[1], 0, 12), hex_bytes("3930 3700 0000 0000 3800 ff00"));
    }
}

// Lines are recorded only while a line block is open: from a source-line item up to the
// next file-scope block item. NLINE outside that is ignored.
TEST(DebugLines, NlineOutsideALineBlockIsIgnored) {
    scratch_dir dir;
    make("m.r", "module m\nNLINE\nSPACE 2\nDBG_SOURCE_LINE 7\nSPACE 2\nNLINE\nSPACE 2\n"
                "DBG_BLOCK 0xFFFF\nSPACE 2\nNLINE\nNLINE\nDBG_SOURCE_LINE 9\nSPACE 2\nNLINE\n"
                "THEEND\n");
    ASSERT_EQ(link({"-g", "m"}).status, 0);
    dbg_view v(read_file("m.dbg"));
    ASSERT_EQ(v.line_blocks.size(), 2u);
    // Line 7 at 2, line 8 at 4; the block item ends line 8 at 6.
    EXPECT_EQ(slice(v.line_blocks[0], 0, 13), hex_bytes("3930 0200 0000 0000 0700 0202 ff"));
    // Line 9 at 8, line 10 at 10; no file change (no source file was named at all).
    EXPECT_EQ(slice(v.line_blocks[1], 0, 12), hex_bytes("3930 0800 0000 0000 0900 02ff"));
}

// A source line in the same file ends the previous line in the old block; the new block
// carries the hunk number of overlay code.
TEST(DebugLines, NextSourceLineAndOverlayHunk) {
    scratch_dir dir;
    make("m.r", "module m\nDBG_SOURCE_FILE m.c 0x11223344\nDBG_SOURCE_LINE 3\nSPACE 4\n"
                "DBG_SOURCE_LINE 20\nSPACE 6\nNLINE\nTHEEND\n");
    ASSERT_EQ(link({"-g", "+o", "m", "-o", "m"}).status, 0);
    dbg_view v(read_file("m.dbg"));
    ASSERT_EQ(v.line_blocks.size(), 2u);
    const uint16_t file = v.number("m.c");
    // Overlay 1 is hunk 3, linked from address 0: line 3 at 0, ended at 4 by line 20.
    EXPECT_EQ(slice(v.line_blocks[0], 0, 6), hex_bytes("3930 0000 0003"));
    EXPECT_EQ(le16(v.line_blocks[0], 6), file);
    EXPECT_EQ(stream_of(v.line_blocks[0]), hex_bytes("fe 11223344 04 ff"));
    EXPECT_EQ(slice(v.line_blocks[1], 0, 6), hex_bytes("3930 0400 0003"));
    EXPECT_EQ(le16(v.line_blocks[1], 6), file);
    EXPECT_EQ(slice(v.line_blocks[1], 8, 4), hex_bytes("1400 06ff"));
    EXPECT_EQ(v.header(12), 2);
}

} // namespace
