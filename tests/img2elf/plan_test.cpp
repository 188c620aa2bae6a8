// What img2elf puts into the ELF file, decided from the image and its listing: segments for
// each layout the linker gives, the symbols with their kinds and sizes, and the jump-table
// slots.
#include <gtest/gtest.h>

#include <elf.h>

#include <optional>

#include "elfkit/failure.h"
#include "img2elf/elf_plan.h"
#include "tests/img2elf/program_builder.h"

namespace {

using namespace img2elf_test;
using img2elf::elf_plan;
using img2elf::rom_program;

rom_program program_of(const layout& l, std::vector<uint8_t> payload = {}) {
    try {
        return img2elf::read_program(image_of(l, std::move(payload)), "img", listing_of(l),
                                     "img.sym");
    } catch (const elfkit::failure& f) {
        ADD_FAILURE() << f.file << ": " << f.cause;
        return {};
    }
}

// The plan, or the cause of the failure that refused it.
struct plan_result {
    std::optional<elf_plan> plan;
    std::string error;
};

plan_result try_plan(const rom_program& p, const img2elf::plan_options& options) {
    try {
        return {img2elf::plan_elf(p, options), ""};
    } catch (const elfkit::failure& f) {
        return {std::nullopt, f.cause};
    }
}

elf_plan plan_of(const rom_program& p, bool merge) {
    plan_result r = try_plan(p, {merge, {}});
    EXPECT_TRUE(r.plan) << r.error;
    return r.plan ? *r.plan : elf_plan{};
}

struct segment {
    uint32_t vaddr, paddr, filesz, memsz, flags;
    bool operator==(const segment&) const = default;
};

std::ostream& operator<<(std::ostream& o, const segment& s) {
    return o << std::hex << "{" << s.vaddr << " " << s.paddr << " " << s.filesz << " " << s.memsz
             << " " << s.flags << "}";
}

constexpr uint32_t RX = PF_R | PF_X, RW = PF_R | PF_W, RWX = PF_R | PF_W | PF_X;

layout bases(uint32_t data, uint32_t udata) {
    layout l;
    l.with_bases = true;
    l.data_base = data;
    l.udata_base = udata;
    return l;
}

TEST(Plan, SegmentsForEachLayout) {
    struct layout_case {
        const char* what;
        layout l;
        bool merge;
        std::vector<segment> want;
    };
    // Code 0x100 bytes at 0x100000, data 0x10, uninitialised data 0x20.
    const layout_case cases[] = {
        {"default: the data and its udata form one segment",
         layout{},
         false,
         {{0x100000, 0x100000, 0x100, 0x100, RX}, {0x100100, 0x100100, 0x10, 0x30, RW}}},
        {"default, merged: all three in one",
         layout{},
         true,
         {{0x100000, 0x100000, 0x110, 0x130, RWX}}},
        {"+d: data in RAM, loaded after the code",
         bases(0x200000, 0x200010),
         false,
         {{0x100000, 0x100000, 0x100, 0x100, RX}, {0x200000, 0x100100, 0x10, 0x30, RW}}},
        {"+d merged: the code stays alone",
         bases(0x200000, 0x200010),
         true,
         {{0x100000, 0x100000, 0x100, 0x100, RX}, {0x200000, 0x100100, 0x10, 0x30, RWX}}},
        {"+d +u apart: three segments",
         bases(0x200000, 0x300000),
         false,
         {{0x100000, 0x100000, 0x100, 0x100, RX},
          {0x200000, 0x100100, 0x10, 0x10, RW},
          {0x300000, 0x300000, 0, 0x20, RW}}},
        {"+u below the code: address order",
         bases(0x100100, 0x80000),
         true,
         {{0x80000, 0x80000, 0, 0x20, RW}, {0x100000, 0x100000, 0x110, 0x110, RWX}}},
        // A loader maps whole pages: parts that share one must share a segment when merged.
        {"+d +u in one page apart, merged: one segment",
         bases(0x200000, 0x200100),
         true,
         {{0x100000, 0x100000, 0x100, 0x100, RX}, {0x200000, 0x100100, 0x10, 0x120, RWX}}},
        {"+d +u in one page apart, not merged: as before",
         bases(0x200000, 0x200100),
         false,
         {{0x100000, 0x100000, 0x100, 0x100, RX},
          {0x200000, 0x100100, 0x10, 0x10, RW},
          {0x200100, 0x200100, 0, 0x20, RW}}},
        {"udata between code and data in the code's page: zeros in the file up to the data",
         bases(0x100400, 0x100200),
         true,
         {{0x100000, 0x100000, 0x410, 0x410, RWX}}},
        {"data below the code in its page, merged: loaded where it runs, as the code",
         [] {
             layout l = bases(0x100000, 0x200000);
             l.code_base = 0x100100;
             return l;
         }(),
         true,
         {{0x100000, 0x100000, 0x200, 0x200, RWX}, {0x200000, 0x200000, 0, 0x20, RW}}},
        {"udata in the next page: a segment of its own",
         bases(0x200000, 0x202000),
         true,
         {{0x100000, 0x100000, 0x100, 0x100, RX},
          {0x200000, 0x100100, 0x10, 0x10, RW},
          {0x202000, 0x202000, 0, 0x20, RW}}},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.what);
        elf_plan plan = plan_of(program_of(c.l), c.merge);
        std::vector<segment> got;
        for (const auto& s : plan.segments)
            got.push_back({s.vaddr, s.paddr, s.filesz, s.memsz, s.flags});
        EXPECT_EQ(got, c.want);
    }
}

TEST(Plan, OverlappingPartsAreRefused) {
    for (bool merge : {false, true}) {
        plan_result r = try_plan(program_of(bases(0x100080, 0x200000)), {merge, {}});
        EXPECT_FALSE(r.plan);
        EXPECT_NE(r.error.find("overlap"), std::string::npos) << r.error;
    }
}

TEST(Plan, SymbolsAndSlots) {
    layout l;
    l.code_base = 0x1000;
    l.code_size = 0x20;
    l.data_size = 0x1e;
    l.udata_size = 4;
    l.overlay_sizes = {8};
    l.symbols = {{{0x1000, "start"}, {0x1008, "f"}, {0x1008, "g"}, {0x1010, "h"}},
                 {{0x1032, "table"}},
                 {{0x103e, "count"}},
                 {{4, "ov"}}};
    // The data begins with slots for f and h, then a jmp to start: below h, so not a slot.
    std::vector<uint8_t> payload(0x20 + 0x1e + 8);
    const uint8_t jumps[] = {0x4e, 0xf9, 0,    0,    0x10, 0x08, 0x4e, 0xf9, 0,
                             0,    0x10, 0x10, 0x4e, 0xf9, 0,    0,    0x10, 0x00};
    std::copy(std::begin(jumps), std::end(jumps), payload.begin() + 0x20);
    elf_plan plan = plan_of(program_of(l, payload), false);

    struct symbol {
        std::string name;
        uint32_t value, size;
        unsigned type;
        std::string section;
        bool operator==(const symbol&) const = default;
    };
    std::vector<symbol> got;
    for (const auto& s : plan.symbols)
        got.push_back({s.name, s.value, s.size, s.type,
                       s.section < 0 ? "ABS" : plan.sections[s.section].name});
    const std::vector<symbol> want = {
        {"__H0_org", 0x1000, 0, STT_NOTYPE, ".text"}, {"start", 0x1000, 8, STT_FUNC, ".text"},
        {"f", 0x1008, 8, STT_FUNC, ".text"},          {"g", 0x1008, 8, STT_FUNC, ".text"},
        {"h", 0x1010, 0x10, STT_FUNC, ".text"},       {"__H0_end", 0x1020, 0, STT_NOTYPE, ".text"},
        {"__H1_org", 0x1020, 0, STT_NOTYPE, ".jtab"}, {"table", 0x1032, 0xc, STT_OBJECT, ".data"},
        {"__H1_end", 0x103e, 0, STT_NOTYPE, ".data"}, {"__H2_org", 0x103e, 0, STT_NOTYPE, ".bss"},
        {"count", 0x103e, 4, STT_OBJECT, ".bss"},     {"__H2_end", 0x1042, 0, STT_NOTYPE, ".bss"},
        {"__H3_org", 0, 0, STT_NOTYPE, ".overlay1"},  {"ov", 4, 4, STT_FUNC, ".overlay1"},
        {"__H3_end", 8, 0, STT_NOTYPE, ".overlay1"},  {"_Storg_", 0x3042, 0, STT_NOTYPE, "ABS"},
        {"STKSIZ", 0x2000, 0, STT_NOTYPE, "ABS"},     {"f.slot", 0x1020, 6, STT_FUNC, ".jtab"},
        {"h.slot", 0x1026, 6, STT_FUNC, ".jtab"},
    };
    EXPECT_EQ(got, want);
    ASSERT_EQ(plan.segments.size(), 2u);
    EXPECT_EQ(plan.segments[1].flags, RWX); // the slots are code
}

// Exactly the slots the linker made: one per symbol, so a function and its alias have one each;
// none when a data symbol starts at the data base (the modules' data begins there).
TEST(Plan, SlotsAreTheLinkersOwn) {
    layout l;
    l.code_base = 0x1000;
    l.code_size = 0x20;
    l.data_size = 0x1e;
    l.udata_size = 0;
    const std::vector<imgfmt::listed_symbol> code = {
        {0x1008, "f"}, {0x1008, "f_alias"}, {0x1010, "h"}};
    // Three jmps at the front of the data: to f, f again and h.
    std::vector<uint8_t> payload(0x20 + 0x1e);
    const uint8_t jumps[] = {0x4e, 0xf9, 0,    0,    0x10, 0x08, 0x4e, 0xf9, 0,
                             0,    0x10, 0x08, 0x4e, 0xf9, 0,    0,    0x10, 0x10};
    std::copy(std::begin(jumps), std::end(jumps), payload.begin() + 0x20);
    struct slot_case {
        const char* what;
        std::vector<imgfmt::listed_symbol> data;
        std::vector<std::string> slots;
    } const cases[] = {
        {"a slot each for a function and its alias",
         {{0x1032, "table"}},
         {"f.slot", "f_alias.slot", "h.slot"}},
        {"a trampoline at the data base is data, not a table", {{0x1020, "trampoline"}}, {}},
        {"the table ends where the modules' data begins",
         {{0x102c, "after_two"}},
         {"f.slot", "f_alias.slot"}},
    };
    for (const slot_case& c : cases) {
        SCOPED_TRACE(c.what);
        l.symbols = {code, c.data};
        elf_plan plan = plan_of(program_of(l, payload), false);
        std::vector<std::string> slots;
        for (const auto& s : plan.symbols)
            if (s.name.size() > 5 && s.name.substr(s.name.size() - 5) == ".slot")
                slots.push_back(s.name);
        EXPECT_EQ(slots, c.slots);
        bool has_jtab = false;
        for (const auto& s : plan.sections)
            has_jtab |= s.name == ".jtab";
        EXPECT_EQ(has_jtab, !c.slots.empty());
    }
}

} // namespace

namespace {

TEST(Plan, EntryChoices) {
    using img2elf::entry_choice;
    layout l;
    l.symbols = {{{0x100010, "main"}}};
    std::vector<uint8_t> payload = {0, 0x10, 0x04, 0x42, 0, 0x10, 0, 0x30}; // two longs
    const rom_program p = program_of(l, payload);
    struct entry_case {
        entry_choice choice;
        uint32_t want;
    };
    const entry_case cases[] = {
        {{entry_choice::code_base, ""}, 0x100000},
        {{entry_choice::reset_vector, ""}, 0x100030}, // the long at code base + 4
        {{entry_choice::named, "main"}, 0x100010},
        {{entry_choice::named, "STKSIZ"}, 0x2000},   // an absolute symbol
        {{entry_choice::named, "100020"}, 0x100020}, // not a symbol: hexadecimal
        {{entry_choice::named, "0x100024"}, 0x100024},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.choice.name);
        plan_result r = try_plan(p, {false, c.choice});
        ASSERT_TRUE(r.plan) << r.error;
        EXPECT_EQ(r.plan->entry, c.want);
    }
    layout tiny;
    tiny.code_size = 6;
    plan_result r = try_plan(program_of(tiny), {false, {entry_choice::reset_vector, ""}});
    EXPECT_FALSE(r.plan);
    EXPECT_EQ(r.error, "the code is too short to hold a reset vector");
}

} // namespace
