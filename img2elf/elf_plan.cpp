#include "img2elf/elf_plan.h"

#include <elf.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "elfkit/failure.h"
#include "host/bytes.h"
#include "imgfmt/image_layout.h"

namespace img2elf {
namespace {

enum part_kind { CODE, DATA, UDATA };

// A root hunk on its way to a segment.
struct part {
    part_kind kind;
    uint32_t vaddr;
    uint32_t memsz;
    byte_span bytes;
    uint32_t flags;
};

struct slot {
    uint32_t address;
    std::string target_name;
};

bool is_marker(const std::string& name, unsigned hunk) {
    return name == imgfmt::hunk_org_name(hunk) || name == imgfmt::hunk_end_name(hunk);
}

// The named root code symbols at `address`, in listing order (the listing is in address
// order): [first, last).
std::pair<const imgfmt::listed_symbol*, const imgfmt::listed_symbol*>
code_symbols_at(const rom_program& p, uint32_t address) {
    const auto& syms = p.listing.hunks[imgfmt::ROOT_CODE_HUNK].symbols;
    auto at = [](const imgfmt::listed_symbol& s, uint32_t a) { return s.value < a; };
    auto first = std::lower_bound(syms.begin(), syms.end(), address, at);
    auto last = first;
    while (last != syms.end() && last->value == address)
        ++last;
    return {syms.data() + (first - syms.begin()), syms.data() + (last - syms.begin())};
}

// Where the jump table must end: the modules' data follows it, so it ends at the first data
// symbol the listing names (a symbol at the data base itself means there is no table).
uint32_t table_bound(const rom_program& p) {
    for (const imgfmt::listed_symbol& s : p.listing.hunks[imgfmt::DATA_HUNK].symbols)
        if (!s.name.empty() && !is_marker(s.name, imgfmt::DATA_HUNK))
            return std::min(p.data.size, s.value - p.data_base);
    return p.data.size;
}

// The jump table at the front of the data: the linker lays one slot per symbol in address
// order, so the n-th slot to an address belongs to the n-th symbol there (a function and its
// alias each have one). The walk stops at the table's bound and at the first 6 bytes that are
// not a jmp to a root code symbol at or above the previous slot's target.
std::vector<slot> find_slots(const rom_program& p) {
    std::vector<slot> slots;
    const uint8_t* data = p.payload() + p.data.offset;
    const uint32_t bound = table_bound(p);
    uint64_t previous = 0;
    size_t same_target = 0; // slots before this one with the previous target
    for (uint32_t at = 0; at + imgfmt::JUMP_SLOT_SIZE <= bound; at += imgfmt::JUMP_SLOT_SIZE) {
        if (host::get_be16(data + at) != imgfmt::JMP_ABSOLUTE_LONG) break;
        const uint32_t target = host::get_be32(data + at + 2);
        if (!slots.empty() && target < previous) break;
        same_target = !slots.empty() && target == previous ? same_target + 1 : 0;
        auto [first, last] = code_symbols_at(p, target);
        const imgfmt::listed_symbol* named = first;
        for (size_t skip = same_target; named != last; ++named)
            if (!named->name.empty() && !is_marker(named->name, imgfmt::ROOT_CODE_HUNK) &&
                skip-- == 0)
                break;
        if (named == last) break;
        slots.push_back({p.data_base + at, named->name});
        previous = target;
    }
    return slots;
}

uint64_t end_of(const elf_segment& s) {
    return uint64_t{s.vaddr} + s.memsz;
}

bool touches(const elf_segment& a, const part& b) {
    return end_of(a) == b.vaddr;
}

// A loader maps whole pages: a part that starts in the last page of the segment before it
// would be mapped over that segment's page (uninitialised data clearing the data's bytes).
bool shares_page(const elf_segment& a, const part& b) {
    return b.vaddr / SEGMENT_ALIGN <= (end_of(a) - 1) / SEGMENT_ALIGN;
}

void extend(elf_segment& s, const part& pt) {
    s.memsz = pt.vaddr + pt.memsz - s.vaddr;
    if (pt.bytes.size) s.filesz = pt.vaddr + pt.bytes.size - s.vaddr;
}

// Parts that follow each other in memory share a segment: the uninitialised data always joins
// the data before it (as .bss joins .data); with `merge` every part joins the one before it
// when it follows it or starts in its last page. The parts do not overlap (checked before).
std::vector<elf_segment> build_segments(const rom_program& p, const std::vector<part>& parts,
                                        bool merge, std::vector<int>& segment_of) {
    std::vector<elf_segment> segments;
    part_kind last_kind = CODE;
    for (const part& pt : parts) {
        bool joins = !segments.empty() && (merge ? shares_page(segments.back(), pt)
                                                 : touches(segments.back(), pt) &&
                                                       last_kind == DATA && pt.kind == UDATA);
        if (joins) {
            elf_segment& s = segments.back();
            extend(s, pt);
            // Code is loaded where it runs, so a segment it joins (data below it, in its page)
            // is loaded so too, not from the ROM copy of the data.
            if (pt.kind == CODE) s.paddr = s.vaddr;
            s.flags = merge ? (PF_R | PF_W | PF_X) : (s.flags | pt.flags);
        } else {
            elf_segment s;
            s.vaddr = s.paddr = pt.vaddr;
            // The data is loaded from the ROM, right after the code, and copied to its place.
            if (pt.kind == DATA) s.paddr = p.code_base + p.code.size;
            s.memsz = pt.memsz;
            s.filesz = pt.bytes.size;
            s.flags = pt.flags;
            segments.push_back(s);
        }
        segment_of[pt.kind] = static_cast<int>(segments.size()) - 1;
        last_kind = pt.kind;
    }
    return segments;
}

// The parts in address order (none runs past the top of memory: read_program checked), or why
// they cannot be loaded.
void check_parts(const std::vector<part>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const uint64_t end = uint64_t{parts[i].vaddr} + parts[i].memsz;
        if (i + 1 < parts.size() && end > parts[i + 1].vaddr)
            elfkit::fail("", "code, data and uninitialised data overlap: link with bases that "
                             "keep them apart (romlink +c, +d, +u)");
    }
}

uint32_t symbol_type(unsigned hunk) {
    return hunk == imgfmt::DATA_HUNK || hunk == imgfmt::UDATA_HUNK ? STT_OBJECT : STT_FUNC;
}

// Every symbol of the listing; its size reaches to the next higher address in its hunk.
void add_listed_symbols(const rom_program& p, const std::vector<int>& section_of_hunk, int jtab,
                        uint32_t jtab_end, size_t slot_count, elf_plan& plan) {
    const auto& hunks = p.listing.hunks;
    size_t count = p.listing.absolutes.size();
    for (const auto& h : hunks)
        count += h.symbols.size();
    plan.symbols.reserve(count + slot_count); // the slots' symbols follow
    for (unsigned h = 0; h < hunks.size(); ++h) {
        const auto& syms = hunks[h].symbols;
        std::vector<output_symbol> out(syms.size());
        std::optional<uint32_t> higher;
        for (size_t k = syms.size(); k-- > 0;) {
            if (k + 1 < syms.size() && syms[k + 1].value > syms[k].value)
                higher = syms[k + 1].value;
            output_symbol& e = out[k];
            e.name = syms[k].name;
            e.value = syms[k].value;
            e.section = section_of_hunk[h];
            if (h == imgfmt::DATA_HUNK && jtab >= 0 && e.value < jtab_end) e.section = jtab;
            if (is_marker(e.name, h)) continue; // untyped, size 0
            e.type = static_cast<unsigned char>(symbol_type(h));
            e.size = higher ? *higher - e.value : 0;
        }
        for (output_symbol& e : out)
            if (!e.name.empty()) plan.symbols.push_back(std::move(e));
    }
    for (const imgfmt::listed_symbol& a : p.listing.absolutes)
        if (!a.name.empty())
            plan.symbols.push_back({a.name, a.value, 0, STT_NOTYPE, ABSOLUTE_SECTION});
}

std::optional<uint32_t> parse_hex(std::string s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

uint32_t find_entry(const rom_program& p, const entry_choice& e) {
    switch (e.kind) {
    case entry_choice::code_base: break;
    case entry_choice::reset_vector:
        if (p.code.size < 8) elfkit::fail("", "the code is too short to hold a reset vector");
        return host::get_be32(p.payload() + p.code.offset + 4);
    case entry_choice::named:
        for (const auto& h : p.listing.hunks)
            for (const auto& s : h.symbols)
                if (s.name == e.name) return s.value;
        for (const auto& s : p.listing.absolutes)
            if (s.name == e.name) return s.value;
        if (auto v = parse_hex(e.name)) return *v;
        elfkit::fail("", "entry '" + e.name +
                             "' is neither a symbol of the listing nor a hexadecimal address");
    }
    return p.code_base;
}

} // namespace

elf_plan plan_elf(const rom_program& p, const plan_options& options) {
    elf_plan plan;
    plan.entry = find_entry(p, options.entry);

    const std::vector<slot> slots = find_slots(p);
    const uint32_t jtab_size = static_cast<uint32_t>(slots.size()) * imgfmt::JUMP_SLOT_SIZE;
    const uint32_t data_flags = PF_R | PF_W | (slots.empty() ? 0 : PF_X);
    std::vector<part> parts;
    if (p.code.size) parts.push_back({CODE, p.code_base, p.code.size, p.code, PF_R | PF_X});
    if (p.data.size) parts.push_back({DATA, p.data_base, p.data.size, p.data, data_flags});
    if (p.udata_size)
        parts.push_back(
            {UDATA, p.udata_base, p.udata_size, {p.data.offset + p.data.size, 0}, PF_R | PF_W});
    std::stable_sort(parts.begin(), parts.end(),
                     [](const part& a, const part& b) { return a.vaddr < b.vaddr; });
    check_parts(parts);
    std::vector<int> segment_of(3, -1);
    plan.segments = build_segments(p, parts, options.merge, segment_of);

    auto add = [&](std::string name, uint32_t type, uint32_t flags, uint32_t addr, byte_span b,
                   int segment) {
        plan.sections.push_back({std::move(name), type, flags, addr, b, segment});
        return static_cast<int>(plan.sections.size()) - 1;
    };
    std::vector<int> section_of_hunk(p.listing.hunks.size(), -1);
    section_of_hunk[imgfmt::ROOT_CODE_HUNK] = add(".text", SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR,
                                                  p.code_base, p.code, segment_of[CODE]);
    int jtab = -1;
    if (jtab_size)
        jtab = add(".jtab", SHT_PROGBITS, SHF_ALLOC | SHF_WRITE | SHF_EXECINSTR, p.data_base,
                   {p.data.offset, jtab_size}, segment_of[DATA]);
    section_of_hunk[imgfmt::DATA_HUNK] =
        add(".data", SHT_PROGBITS, SHF_ALLOC | SHF_WRITE, p.data_base + jtab_size,
            {p.data.offset + jtab_size, p.data.size - jtab_size}, segment_of[DATA]);
    section_of_hunk[imgfmt::UDATA_HUNK] = add(".bss", SHT_NOBITS, SHF_ALLOC | SHF_WRITE,
                                              p.udata_base, {0, p.udata_size}, segment_of[UDATA]);
    for (const overlay_hunk& o : p.overlays)
        section_of_hunk[o.hunk] = add(".overlay" + std::to_string(o.segment), SHT_PROGBITS,
                                      SHF_EXECINSTR, 0, o.bytes, -1);

    add_listed_symbols(p, section_of_hunk, jtab, p.data_base + jtab_size, slots.size(), plan);
    for (const slot& s : slots)
        plan.symbols.push_back(
            {s.target_name + ".slot", s.address, imgfmt::JUMP_SLOT_SIZE, STT_FUNC, jtab});
    return plan;
}

} // namespace img2elf
