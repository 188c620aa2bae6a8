/*
 * Tests reading a module's header and symbol tables from object bytes built from fixture text.
 * Each test builds a one-module file with module_bytes and opens it in memory. It reads the header
 * with read_module_header, giving the module's position in the stream and a mask of accepted
 * magics, and passes that header to load_symbol_tables where tables are under test. The header
 * cases cover which magics each mask accepts, files too short for a header and the status the
 * reader can report. The table cases cover optional words per entry, nameless locals, empty
 * tables, a table cut by the end of the file and how read_name ends a name.
 */
#include <gtest/gtest.h>

#include "tests/objfmt/stream_fixture.h"

namespace {

using objfmt::condition;

// "third" passes only under ACCEPT_ALL and "large" fails under ACCEPT_SMALL. The 0x616A magic is
// refused even under ACCEPT_ALL; a later test reports it as a directory block.
TEST(ModuleHeader, MagicsAreAcceptedPerCaller) {
    struct magic_case {
        const char* magic;
        unsigned accepted;
        condition expected;
    } cases[] = {
        {"small", objfmt::ACCEPT_SMALL_LARGE, condition::OK},
        {"large", objfmt::ACCEPT_SMALL_LARGE, condition::OK},
        {"third", objfmt::ACCEPT_SMALL_LARGE, condition::NOT_OBJECT},
        {"third", objfmt::ACCEPT_ALL, condition::OK},
        {"0x616A", objfmt::ACCEPT_ALL, condition::NOT_OBJECT},
        {"large", objfmt::ACCEPT_SMALL, condition::NOT_OBJECT},
    };
    for (const auto& c : cases) {
        objfmt_test::byte_stream s(
            objfmt_test::module_bytes(std::string("module m\nmagic ") + c.magic + "\nTHEEND\n"));
        objfmt::module_header h;
        // The second argument is where the module starts in the stream, zero because the stream
        // holds just this one module.
        EXPECT_EQ(objfmt::read_module_header(s.in, 0, c.accepted, h), c.expected) << c.magic;
    }
}

TEST(ModuleHeader, ShortFileIsNotAnObject) {
    // "truncate 35" leaves 35 bytes, one short of the 36 a whole header arrives as in the next
    // test, so no header can be read.
    objfmt_test::byte_stream s(objfmt_test::module_bytes("module m\nTHEEND\ntruncate 35\n"));
    objfmt::module_header h;
    EXPECT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::NOT_OBJECT);
}

TEST(ModuleHeader, ReportsWhatArrivedAndKeepsItsBytes) {
    struct header_case {
        const char* what;
        const char* lines; // fixture lines of the module
        unsigned accepted;
        objfmt::header_found found;
        size_t bytes;
        const char* name; // decoded from what arrived
    } const cases[] = {
        {"whole module", "", objfmt::ACCEPT_ALL, objfmt::header_found::MODULE, 36, "abcdefgh"},
        {"cut in the name", "truncate 6\n", objfmt::ACCEPT_ALL, objfmt::header_found::SHORT, 6,
         "abcd"},
        {"cut before the last byte", "truncate 35\n", objfmt::ACCEPT_ALL,
         objfmt::header_found::SHORT, 35, "abcdefgh"},
        {"magic not accepted", "", objfmt::ACCEPT_LARGE, objfmt::header_found::NOT_ACCEPTED, 36,
         "abcdefgh"},
        {"directory block", "magic 0x616A\n", objfmt::ACCEPT_ALL, objfmt::header_found::DIRECTORY,
         36, "abcdefgh"},
    };
    for (const header_case& c : cases) {
        objfmt_test::byte_stream s(
            objfmt_test::module_bytes("module abcdefgh\n" + std::string(c.lines) + "THEEND\n"));
        objfmt::module_header h;
        objfmt::header_status st;
        // With a header_status pointer the reader also says what it found and how many bytes
        // arrived, and h still holds whatever did arrive: a file cut at 6 bytes still yields the
        // name "abcd".
        const condition got = objfmt::read_module_header(s.in, 0, c.accepted, h, &st);
        // Only a whole module with an accepted magic gives OK; the short, not accepted and
        // directory cases all give NOT_OBJECT and are told apart only by st.found.
        EXPECT_EQ(got,
                  c.found == objfmt::header_found::MODULE ? condition::OK : condition::NOT_OBJECT)
            << c.what;
        EXPECT_EQ(st.found, c.found) << c.what;
        EXPECT_EQ(st.bytes, c.bytes) << c.what;
        EXPECT_EQ(objfmt::module_name_text(h), c.name) << c.what;
    }
}

TEST(ModuleHeader, FieldsAndNameOfAFullEightCharacterName) {
    objfmt_test::byte_stream s(objfmt_test::module_bytes(R"(
module abcdefgh
code_size 0x12345
bss_size 7
header_flags 0xC000
named pg global 4 start
THEEND
)"));
    objfmt::module_header h;
    ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::OK);
    EXPECT_EQ(objfmt::module_name_text(h), "abcdefgh");
    EXPECT_EQ(h.code_size, 0x12345u);
    EXPECT_EQ(h.bss_size, 7u);
    EXPECT_EQ(h.named_count, 1);
    EXPECT_EQ(h.header_flags, 0xC000);
    // part_pos turns a header field counted in 4-byte units into a byte position from the module's
    // start: items_pos 10 for a module at 100 gives 140.
    EXPECT_EQ(objfmt::part_pos(100, h.items_pos), 100u + 4 * h.items_pos);
}

TEST(SymbolTables, OptionalWordsComeInTheirFixedOrderAndLocalsHaveNoNames) {
    // Both orders of parts must load the same tables, so where the items lie must not change what
    // load_symbol_tables reads.
    for (const char* order : {"items_first", "tables_first"}) {
        objfmt_test::byte_stream s(objfmt_test::module_bytes(std::string(R"(
module m
order )") + order + R"(
named pg global|high|code|data 0x30004 all code=5 data=6
named dt global|code|data 0x10 two code=7 data=8
named un global|data 0 after data=9
local dt global|code 0x22 code=3
local bs 0 0x1234
SMLINT 1
THEEND
)"));
        objfmt::module_header h;
        ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::OK);
        objfmt::symbol_tables t;
        ASSERT_EQ(objfmt::load_symbol_tables(s.in, 0, h, t), condition::OK) << order;
        ASSERT_EQ(t.named.size(), 3u);
        ASSERT_EQ(t.locals.size(), 2u);
        EXPECT_EQ(t.named[0].name, "all");
        // With the high flag the whole 0x30004 comes back from value(), bits above the low 16
        // included.
        EXPECT_EQ(t.named[0].value(), 0x30004u);
        EXPECT_EQ(t.named[0].code_reloc_count, 5);
        EXPECT_EQ(t.named[0].data_reloc_count, 6);
        EXPECT_EQ(t.named[1].name, "two");
        EXPECT_EQ(t.named[1].code_reloc_count, 7);
        EXPECT_EQ(t.named[1].data_reloc_count, 8);
        EXPECT_EQ(t.named[2].name, "after");
        EXPECT_EQ(t.named[2].data_reloc_count, 9);
        EXPECT_EQ(t.locals[0].kind, objfmt::KIND_DT);
        EXPECT_EQ(t.locals[0].code_reloc_count, 3);
        // Locals are stored without names, so name stays empty while kind and counts still come
        // through.
        EXPECT_TRUE(t.locals[0].name.empty());
        EXPECT_EQ(t.locals[1].value(), 0x1234u);
    }
}

TEST(SymbolTables, EmptyTablesAndATableCutByTheEndOfTheFile) {
    {
        objfmt_test::byte_stream s(objfmt_test::module_bytes("module m\nTHEEND\n"));
        objfmt::module_header h;
        ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::OK);
        // With no named symbols the named table takes no room and ends where the locals table
        // begins.
        EXPECT_EQ(h.named_pos, h.locals_pos);
        objfmt::symbol_tables t;
        EXPECT_EQ(objfmt::load_symbol_tables(s.in, 0, h, t), condition::OK);
        EXPECT_TRUE(t.named.empty() && t.locals.empty());
    }
    {
        objfmt_test::byte_stream s(objfmt_test::module_bytes(
            "module m\nnamed pg global 0 first\nnamed pg global 0 second_one\nTHEEND\n"));
        objfmt::module_header h;
        // The header comes from the whole file, so only the table reading meets the cut.
        ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::OK);
        // Cut the file inside the second name.
        auto data = objfmt_test::module_bytes(
            "module m\nnamed pg global 0 first\nnamed pg global 0 second_one\nTHEEND\n");
        // 4 * named_pos is the table's byte offset, and the added 4 + 6 + 4 + 3 reach past the
        // first entry and into the second name, so "first" loads whole and the second entry runs
        // into the end.
        data.resize(4 * h.named_pos + 4 + 6 + 4 + 3);
        objfmt_test::byte_stream cut(data);
        objfmt::symbol_tables t;
        EXPECT_EQ(objfmt::load_symbol_tables(cut.in, 0, h, t), condition::END_OF_FILE);
        ASSERT_EQ(t.named.size(), 1u);
        EXPECT_EQ(t.named[0].name, "first");
    }
}

TEST(ReadName, EndsAtNulOrHighBitAndKeepsAtMostTheLimit) {
    objfmt_test::byte_stream s({'a', 'b', 0x80, 'c', 'd', 'e', 'f', 0, 'g'});
    std::string name;
    bool cut = false;
    // The 0x80 byte ends the name and is consumed, so the next read starts at 'c'.
    ASSERT_TRUE(objfmt::read_name(s.in, name, {10, objfmt::name_end::NUL_OR_HIGH_BIT}, &cut));
    EXPECT_EQ(name, "ab");
    // With a limit of 2 only "cd" is kept and cut is set, yet reading goes on through the NUL, so
    // the stream stands after the whole name.
    ASSERT_TRUE(objfmt::read_name(s.in, name, {2, objfmt::name_end::NUL_ONLY}, &cut));
    EXPECT_EQ(name, "cd");
    EXPECT_TRUE(cut);
    EXPECT_EQ(s.in.tell(), 8u);                            // the rest of the long name was consumed
    EXPECT_FALSE(objfmt::read_name(s.in, name, {}, &cut)); // "g" runs into the end of the file
}

} // namespace
