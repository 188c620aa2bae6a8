// Each relocation becomes the loader item that makes the linker compute the same field
// (S symbol, A addend, P address of the field, T = S + A the target):
//
//   R_68K_32    LEXPR of T (the long context reaches a symbol itself, not its jump-table slot)
//   R_68K_16    a top-level word of T
//   R_68K_8     BEXPR of T
//   R_68K_PC32  LEXPR of T - P (refused after a 68020 bsr.l/bra.l)
//   R_68K_PC16  in code, by the instruction before the field:
//                 (d16,PC) operand right after the opcode   WREL of T
//                 (d16,PC) operand after another word       SEGREL (movem, btst #n)
//                 word branch (bsr.w, bcc.w, dbcc)          WREL of this module's code
//                                                           record + offset; to another
//                                                           module: refused
//               in data or read-only data: a top-level word of T - P
//   (a word or byte in data reaches a function of this module by its code record plus the
//   offset, never by its name: the linker would give a name that has a jump-table slot as the
//   slot; another module's symbol is named in a warning)
//   R_68K_PC8   on a short branch: BREL of T + 1; elsewhere refused
//   NONE and the vtable notes: nothing; GOT, PLT, TLS and dynamic types: refused
//
// A section or static symbol is reached through the local record of its part plus the offset,
// never CODEREF/DATAREF: those carry no hunk, so WREL would take them for data.
#include <elf.h>

#include "elf2obj/mapper.h"
#include "elfkit/m68k_elf.h"
#include "host/bytes.h"
#include "host/print.h"

namespace elf2obj {

namespace {

const char* const PIC_ADVICE =
    "position-independent code cannot go into ROM: compile with -fno-pic (or -mpcrel "
    "-ffixed-a5 and convert with --pcrel)";
const char* const PCREL_ADVICE = "convert with --pcrel (for code compiled with -mpcrel "
                                 "-ffixed-a5), or compile with -fno-pic";
const char* const BRANCH_ADVICE =
    "the linker cannot redirect a branch: call through jsr (gcc does with -fno-pic, or "
    "-mpcrel and --pcrel)";

const char* const FAR_FUNCTION_WARNING =
    "a function of another module that has a jump-table slot is reached here as its slot, not "
    "itself: store the address in a long, or define the function in this module";

std::string symbol_name(const mapper& m, uint32_t index) {
    if (index == 0) return "no symbol";
    const input_symbol& s = m.obj.symbols[index];
    if (s.type == STT_SECTION && s.shndx < m.obj.sections.size())
        return m.obj.sections[s.shndx].name;
    return s.name;
}

// One relocation being converted, with what the handlers need to know about its place.
struct site {
    mapper& m;
    const input_section& sec;
    part where;       // of the section
    uint32_t sec_off; // field offset in the section
    uint32_t field;   // field offset in the part (P)
    const input_reloc& r;
    const char* type_name;
    symbol_ref s;

    bool executable() const { return (sec.flags & SHF_EXECINSTR) != 0; }
    // A word or byte of data holds a function's own address, as a long does, where the linker
    // would give a global that has a jump-table slot as the slot's address: a symbol of this
    // module's code is reached through the code's record instead of its name; one of another
    // module is named in a warning.
    void reach_own_address() {
        if (executable() || s.how != symbol_ref::GLOBAL) return;
        if (s.where == part::CODE) s.how = symbol_ref::PART_LOCAL;
        // Only an undefined symbol may be another module's function: an absolute symbol or a
        // common block never has a slot.
        if (s.where == part::NONE && m.obj.symbols[r.sym].shndx == 0)
            m.warn(place_text() + FAR_FUNCTION_WARNING);
    }
    int word_before(uint32_t back) const { // the big-endian word `back` bytes before the field
        if (sec_off < back || sec_off - back + 2 > sec.bytes.size()) return -1;
        return host::get_be16(&sec.bytes[sec_off - back]);
    }
    int64_t target() const { return s.offset + r.addend; } // T as an offset in s.where
    bool target_in_own_code() const {
        return (s.how == symbol_ref::PART_LOCAL || s.how == symbol_ref::GLOBAL) &&
               s.where == part::CODE;
    }
    std::string place_text() const {
        return "section " + sec.name + host::format(", offset 0x%x: ", unsigned(sec_off)) +
               type_name + " against " + symbol_name(m, r.sym) + ": ";
    }
    // The relocation refused: said, and false for the emitter to return (the field is then
    // laid as its literal bytes).
    bool refuse(const std::string& what) const {
        m.error(place_text() + what);
        return false;
    }
    // The linker writes a word or byte cut to size without a range check, where GNU ld
    // refuses a value that does not fit: said, since only the linked addresses tell.
    void warn_unchecked(const char* field) const {
        m.warn(place_text() + field +
               ": the linker cuts the value to it without checking that it "
               "fits");
    }
};

uint32_t local_record(mapper& m, part p) {
    int64_t& k = m.local_of_part[size_t(p)];
    if (k < 0) {
        k = int64_t(m.locals.size());
        objfmt::symbol_out rec;
        rec.kind = KIND_OF_PART[size_t(p)];
        m.locals.push_back(rec);
    }
    return uint32_t(k);
}

void put_local_plus(mapper& m, part p, int64_t offset) {
    uint32_t k = local_record(m, p);
    if (offset != 0) {
        objfmt::put_operator(m.items, objfmt::expr_operator::ADD);
        objfmt::put_lclsym(m.items, k);
        objfmt::put_int(m.items, int32_t(offset));
    } else {
        objfmt::put_lclsym(m.items, k);
    }
}

// The operand expression S + add.
void put_value(site& x, int64_t add) {
    mapper& m = x.m;
    switch (x.s.how) {
    case symbol_ref::GLOBAL:
        if (add != 0) objfmt::put_operator(m.items, objfmt::expr_operator::ADD);
        m.gblsym_at.emplace_back(m.items.size(), x.s.record);
        objfmt::put_gblsym(m.items, x.s.record);
        if (add != 0) objfmt::put_int(m.items, int32_t(add));
        break;
    case symbol_ref::PART_LOCAL: put_local_plus(m, x.s.where, x.s.offset + add); break;
    case symbol_ref::ABSOLUTE: objfmt::put_int(m.items, int32_t(x.s.offset + add)); break;
    case symbol_ref::UNUSABLE: break; // refused before any item is laid down
    }
}

// T - P: the field's own address is the local record of its part plus its offset.
void put_difference(site& x) {
    objfmt::put_operator(x.m.items, objfmt::expr_operator::SUB);
    put_value(x, x.r.addend);
    put_local_plus(x.m, x.where, x.field);
}

// One more item placing S's address in the code or the data.
void count_place(site& x) {
    objfmt::symbol_out* rec = nullptr;
    if (x.s.how == symbol_ref::GLOBAL) rec = &x.m.named[x.s.record];
    if (x.s.how == symbol_ref::PART_LOCAL) rec = &x.m.locals[local_record(x.m, x.s.where)];
    if (!rec || rec->kind == objfmt::KIND_AB || rec->kind == objfmt::KIND_WK) return;
    uint16_t& n = x.where == part::CODE ? rec->code_count : rec->data_count;
    if (n == 0xFFFF)
        return x.m.error(x.place_text() + "more than 65535 places hold this address: split the "
                                          "source");
    ++n;
    rec->flags |= x.where == part::CODE ? objfmt::SF_CODE_COUNT : objfmt::SF_DATA_COUNT;
}

// Each emitter lays the items for the field and returns true, or refuses the relocation and
// returns false having laid nothing.
bool emit_none(site&) {
    return true;
}

bool emit_abs32(site& x) {
    objfmt::put_item(x.m.items, objfmt::item_kind::LEXPR);
    put_value(x, x.r.addend);
    count_place(x);
    return true;
}

bool emit_abs16(site& x) {
    if (x.s.how == symbol_ref::ABSOLUTE) { // a literal at top level must stay a word
        objfmt::put_int(x.m.items, int16_t(x.s.offset + x.r.addend));
    } else {
        x.warn_unchecked("an address in a 16-bit field");
        x.reach_own_address();
        put_value(x, x.r.addend);
    }
    count_place(x);
    return true;
}

bool emit_abs8(site& x) {
    if (x.s.how != symbol_ref::ABSOLUTE) x.warn_unchecked("an address in an 8-bit field");
    x.reach_own_address();
    objfmt::put_item(x.m.items, objfmt::item_kind::BEXPR);
    put_value(x, x.r.addend);
    count_place(x);
    return true;
}

bool emit_pc32(site& x) {
    int opcode = x.word_before(2);
    if (x.executable() && opcode >= 0 && (opcode & 0xF0FF) == 0x60FF)
        return x.refuse("68020 long branch (bsr.l, bra.l, bcc.l): compile with -m68000");
    objfmt::put_item(x.m.items, objfmt::item_kind::LEXPR);
    put_difference(x);
    return true;
}

bool is_word_branch(int w) {
    return (w & 0xF0FF) == 0x6000 || (w & 0xF0F8) == 0x50C8;
}
// movem (d16,PC),regs and btst #n,(d16,PC): the displacement follows a mask or bit number.
bool is_pc_operand_after_word(int w) {
    return (w & 0xFFBF) == 0x4CBA || w == 0x083A;
}

// A branch to this module's own code: its code record plus the offset, checked for reach.
bool emit_branch(site& x, objfmt::item_kind item, int64_t plus, int64_t lo, int64_t hi) {
    if (!x.target_in_own_code())
        return x.refuse("branch to another module: " + std::string(BRANCH_ADVICE));
    int64_t d = x.target() - x.field; // the displacement the instruction holds
    if (d < lo || d > hi || (item == objfmt::item_kind::BREL && d == 0))
        return x.refuse("branch displacement " + std::to_string(d) +
                        " out of reach: keep the function's parts together (compile with "
                        "-fno-reorder-blocks-and-partition) or split the source");
    objfmt::put_item(x.m.items, item);
    put_local_plus(x.m, part::CODE, x.target() + plus);
    return true;
}

// A (d16,PC) operand reaching outside this module's code needs the linker's base-register
// form, which only code compiled for it (-mpcrel -ffixed-a5) can take.
bool pc_operand_allowed(site& x) {
    if (x.target_in_own_code() || x.m.opt.pcrel) return true;
    return x.refuse("(d16,PC) reference to another section or module: " +
                    std::string(PCREL_ADVICE));
}

bool emit_pc16(site& x) {
    if (!x.executable()) {
        x.warn_unchecked("a 16-bit displacement in data");
        x.reach_own_address();
        put_difference(x); // a top-level word
        return true;
    }
    int w1 = x.word_before(2), w2 = x.word_before(4);
    if (w2 >= 0 && is_pc_operand_after_word(w2)) {
        if (!pc_operand_allowed(x)) return false;
        objfmt::put_segrel(x.m.items, false, 4);
        put_value(x, x.r.addend);
        return true;
    }
    if (w1 >= 0 && (w1 & 0x3F) == 0x3A) {
        if (!pc_operand_allowed(x)) return false;
        objfmt::put_item(x.m.items, objfmt::item_kind::WREL);
        put_value(x, x.r.addend);
        return true;
    }
    if (w1 >= 0 && is_word_branch(w1))
        return emit_branch(x, objfmt::item_kind::WREL, 0, -32768, 32767);
    return x.refuse("not a (d16,PC) operand nor a word branch: cannot be expressed in code; put "
                    "the table in a data section, or hold the difference in a long (.long)");
}

bool emit_pc8(site& x) {
    bool short_branch = x.executable() && (x.sec_off & 1) && x.sec_off >= 1 &&
                        (x.sec.bytes[x.sec_off - 1] & 0xF0) == 0x60;
    if (!short_branch)
        return x.refuse("outside a short branch: cannot be expressed; hold the difference in a "
                        "word or a long (.word, .long)");
    return emit_branch(x, objfmt::item_kind::BREL, 1, -128, 127);
}

bool emit_pic(site& x) {
    return x.refuse(PIC_ADVICE);
}
bool emit_tls(site& x) {
    return x.refuse("thread-local storage cannot be expressed: declare without __thread");
}

struct reloc_rule {
    uint32_t type;
    const char* name;
    uint8_t width;       // bytes of the field
    bool (*emit)(site&); // false: refused
};

constexpr reloc_rule RELOC_RULES[] = {
    {R_68K_NONE, "R_68K_NONE", 0, emit_none},
    {R_68K_32, "R_68K_32", 4, emit_abs32},
    {R_68K_16, "R_68K_16", 2, emit_abs16},
    {R_68K_8, "R_68K_8", 1, emit_abs8},
    {R_68K_PC32, "R_68K_PC32", 4, emit_pc32},
    {R_68K_PC16, "R_68K_PC16", 2, emit_pc16},
    {R_68K_PC8, "R_68K_PC8", 1, emit_pc8},
    {R_68K_GOT32, "R_68K_GOT32", 4, emit_pic},
    {R_68K_GOT16, "R_68K_GOT16", 2, emit_pic},
    {R_68K_GOT8, "R_68K_GOT8", 1, emit_pic},
    {R_68K_GOT32O, "R_68K_GOT32O", 4, emit_pic},
    {R_68K_GOT16O, "R_68K_GOT16O", 2, emit_pic},
    {R_68K_GOT8O, "R_68K_GOT8O", 1, emit_pic},
    {R_68K_PLT32, "R_68K_PLT32", 4, emit_pic},
    {R_68K_PLT16, "R_68K_PLT16", 2, emit_pic},
    {R_68K_PLT8, "R_68K_PLT8", 1, emit_pic},
    {R_68K_PLT32O, "R_68K_PLT32O", 4, emit_pic},
    {R_68K_PLT16O, "R_68K_PLT16O", 2, emit_pic},
    {R_68K_PLT8O, "R_68K_PLT8O", 1, emit_pic},
    {R_68K_COPY, "R_68K_COPY", 0, emit_pic},
    {R_68K_GLOB_DAT, "R_68K_GLOB_DAT", 0, emit_pic},
    {R_68K_JMP_SLOT, "R_68K_JMP_SLOT", 0, emit_pic},
    {R_68K_RELATIVE, "R_68K_RELATIVE", 0, emit_pic},
    {elfkit::R_68K_GNU_VTINHERIT, "R_68K_GNU_VTINHERIT", 0, emit_none},
    {elfkit::R_68K_GNU_VTENTRY, "R_68K_GNU_VTENTRY", 0, emit_none},
    {R_68K_TLS_GD32, "R_68K_TLS_GD32", 0, emit_tls},
    {R_68K_TLS_GD16, "R_68K_TLS_GD16", 0, emit_tls},
    {R_68K_TLS_GD8, "R_68K_TLS_GD8", 0, emit_tls},
    {R_68K_TLS_LDM32, "R_68K_TLS_LDM32", 0, emit_tls},
    {R_68K_TLS_LDM16, "R_68K_TLS_LDM16", 0, emit_tls},
    {R_68K_TLS_LDM8, "R_68K_TLS_LDM8", 0, emit_tls},
    {R_68K_TLS_LDO32, "R_68K_TLS_LDO32", 0, emit_tls},
    {R_68K_TLS_LDO16, "R_68K_TLS_LDO16", 0, emit_tls},
    {R_68K_TLS_LDO8, "R_68K_TLS_LDO8", 0, emit_tls},
    {R_68K_TLS_IE32, "R_68K_TLS_IE32", 0, emit_tls},
    {R_68K_TLS_IE16, "R_68K_TLS_IE16", 0, emit_tls},
    {R_68K_TLS_IE8, "R_68K_TLS_IE8", 0, emit_tls},
    {R_68K_TLS_LE32, "R_68K_TLS_LE32", 0, emit_tls},
    {R_68K_TLS_LE16, "R_68K_TLS_LE16", 0, emit_tls},
    {R_68K_TLS_LE8, "R_68K_TLS_LE8", 0, emit_tls},
    {R_68K_TLS_DTPMOD32, "R_68K_TLS_DTPMOD32", 0, emit_tls},
    {R_68K_TLS_DTPREL32, "R_68K_TLS_DTPREL32", 0, emit_tls},
    {R_68K_TLS_TPREL32, "R_68K_TLS_TPREL32", 0, emit_tls},
};

const reloc_rule* rule_for(uint32_t type) {
    for (const reloc_rule& r : RELOC_RULES)
        if (r.type == type) return &r;
    return nullptr;
}

void emit_section(mapper& m, size_t index) {
    const input_section& sec = m.obj.sections[index];
    const part where = m.section_part[index];
    const uint32_t base = m.section_offset[index];
    static const std::vector<input_reloc> NONE;
    auto found = m.obj.relocs.find(index);
    const std::vector<input_reloc>& relocs = found == m.obj.relocs.end() ? NONE : found->second;
    uint32_t done = 0; // bytes of the section laid down
    for (const input_reloc& r : relocs) {
        const reloc_rule* rule = rule_for(r.type);
        site x{m,
               sec,
               where,
               r.offset,
               base + r.offset,
               r,
               rule ? rule->name : "relocation",
               resolve_symbol(m, r.sym)};
        if (!rule) {
            x.refuse("unknown relocation type " + std::to_string(r.type) +
                     ": not one GNU as writes for the 68000; compile with -m68000");
            continue;
        }
        if (uint64_t(r.offset) + rule->width > sec.bytes.size() || r.offset < done) {
            x.refuse(std::string(r.offset < done ? "overlaps the field before it"
                                                 : "field lies outside the section") +
                     ": the object is damaged; assemble or compile it again");
            continue;
        }
        if (x.s.how == symbol_ref::UNUSABLE) {
            x.refuse("the symbol lies in a section that is not converted (not loaded, or "
                     "refused): refer only to code and data");
            continue;
        }
        objfmt::put_absdata(m.items, sec.bytes.data() + done, r.offset - done);
        if (!rule->emit(x)) // refused: the field's bytes keep the rest in step
            objfmt::put_absdata(m.items, sec.bytes.data() + r.offset, rule->width);
        done = r.offset + rule->width;
        if (rule->width) ++m.relocations;
    }
    objfmt::put_absdata(m.items, sec.bytes.data() + done, sec.bytes.size() - done);
}

} // namespace

void emit_part(mapper& m, part p) {
    uint32_t at = 0;
    for (size_t i = 1; i < m.obj.sections.size(); ++i) {
        if (m.section_part[i] != p) continue;
        objfmt::put_space(m.items, m.section_offset[i] - at);
        emit_section(m, i);
        at = m.section_offset[i] + m.obj.sections[i].size;
    }
    objfmt::put_space(m.items, m.part_size[size_t(p)] - at);
}

} // namespace elf2obj
