// Which record each ELF symbol becomes:
//
//   global defined in a section   -> pg / dt / bs at its offset in the part, global; data
//                                    kept with the code (read-only data, objects) is marked
//                                    so that the linker never reaches it through a slot
//   global absolute               -> ab (wk when weak), global
//   undefined                     -> un, global (weak undefined: a warning; unresolved it is
//                                    the linker's undefined-symbol error, not 0)
//   COMMON                        -> un with the size as value (a common block); alignment
//                                    beyond 2 refused (--align=even: a warning)
//   weak definition               -> refused (the way out: a library module); an ordinary
//                                    definition when it is the only global one of a library
//                                    member (the linker takes the member only for a symbol
//                                    still undefined) or with --weak=strong (a warning)
//   static                        -> no record unless --keep-locals (then a named, non-global
//                                    record); relocations reach statics through the part's
//                                    local record plus the offset
#include <elf.h>

#include "elf2obj/mapper.h"

namespace elf2obj {

namespace {

bool is_global(const input_symbol& s) {
    return s.bind == STB_GLOBAL || s.bind == STB_WEAK;
}
bool in_section(const input_symbol& s) {
    return s.shndx != SHN_UNDEF && s.shndx != SECTION_ABS && s.shndx != SECTION_COMMON;
}

bool defined_here(const input_symbol& s) {
    return is_global(s) && s.shndx != SHN_UNDEF && s.shndx != SECTION_COMMON &&
           s.type != STT_SECTION;
}

// A library member whose one global definition is weak is a default already: the linker
// takes the member only while nothing has defined the symbol.
bool lone_definition_of_member(const mapper& m) {
    if (!m.opt.library_member) return false;
    // Counting stops at a second definition, so many weak symbols cost no more than one.
    size_t defined = 0;
    for (size_t k = 1; k < m.obj.symbols.size() && defined < 2; ++k)
        defined += defined_here(m.obj.symbols[k]);
    return defined == 1;
}

void map_weak_definition(mapper& m, const std::string& label) {
    const weak_rule rule = m.opt.weak;
    if (rule == weak_rule::STRONG) return m.warn(label + ": weak definition made an ordinary one");
    if (rule == weak_rule::REFUSE && lone_definition_of_member(m))
        return m.note(label + ": weak definition, the only one of its library "
                              "member: taken only while nothing else defines it");
    if (rule == weak_rule::ERROR)
        return m.error(label + ": weak definition (--weak=error): drop __attribute__((weak))");
    m.error(label +
            ": weak definition: an object module has no weak symbol, and the linker would keep "
            "the first definition it meets: put the default alone in a source file, archive it "
            "and convert the archive into a library linked after the objects (the linker takes "
            "a library module only for a symbol still undefined), or convert with "
            "--weak=strong to make it an ordinary definition");
}

// The record for a symbol, or nothing (kind 0) when it has none.
objfmt::symbol_out record_for(mapper& m, const input_symbol& s) {
    objfmt::symbol_out rec;
    const std::string label = "symbol " + s.name;
    const bool weak = s.bind == STB_WEAK;
    if (is_global(s)) rec.flags = objfmt::SF_GLOBAL;
    if (s.shndx == SHN_UNDEF) {
        rec.kind = objfmt::KIND_UN;
        if (weak)
            m.warn(label + ": weak reference made an ordinary one (the link "
                           "fails when nothing defines it)");
    } else if (s.shndx == SECTION_COMMON) {
        rec.kind = objfmt::KIND_UN;
        // A common block of no bytes still has an address; a value of 0 would make the record
        // a plain reference, left undefined.
        rec.value = s.size == 0 ? 1 : s.size;
        const std::string asks =
            label + ": common block asks for alignment " + std::to_string(s.value);
        if (s.value > 2 && m.opt.even_alignment)
            m.warn(asks + ", gets 2 (--align=even)");
        else if (s.value > 2)
            m.error(asks + ", but the linker places common blocks at even addresses only: " +
                    ALIGN_ADVICE);
    } else if (s.shndx == SECTION_ABS) {
        rec.kind = weak ? objfmt::KIND_WK : objfmt::KIND_AB;
        rec.value = s.value;
    } else {
        part p = m.section_part[s.shndx];
        if (p == part::NONE) {
            if (is_global(s))
                m.error(label + ": defined in section " + m.obj.sections[s.shndx].name +
                        ", which is not converted: define it in code or data");
            return {};
        }
        rec.kind = KIND_OF_PART[size_t(p)];
        rec.value = m.section_offset[s.shndx] + s.value;
        // Read-only data kept with the code: the linker must never reach it through a
        // jump-table slot, as it may a function that lies too far for a 16-bit displacement.
        const bool executable = m.obj.sections[s.shndx].flags & SHF_EXECINSTR;
        if (p == part::CODE && is_global(s) && (!executable || s.type == STT_OBJECT))
            rec.flags |= objfmt::SF_CODE_DATA;
        if (weak) map_weak_definition(m, label);
    }
    if (rec.value > 0xFFFF) rec.flags |= objfmt::SF_VALUE_HIGH;
    rec.name = m.opt.prefix + s.name;
    // Readers end a name at its NUL, the dump and the lister also at a byte of 0x80 or above.
    for (unsigned char ch : rec.name)
        if (ch <= 0x20 || ch >= 0x7F) {
            m.error(label + ": names hold printable 7-bit ASCII only: rename it");
            break;
        }
    if (rec.name.size() > objfmt::LINKED_NAME_LIMIT)
        m.error(label + ": name of " + std::to_string(rec.name.size()) +
                " characters, over the linker's " + std::to_string(objfmt::LINKED_NAME_LIMIT) +
                ": shorten it");
    return rec;
}

} // namespace

void map_symbols(mapper& m) {
    m.named_of_symbol.assign(m.obj.symbols.size(), -1);
    for (size_t k = 1; k < m.obj.symbols.size(); ++k) {
        const input_symbol& s = m.obj.symbols[k];
        if (s.type == STT_SECTION || s.type == STT_FILE) continue;
        if (!is_global(s) && !(m.opt.keep_locals && in_section(s) && !s.name.empty())) continue;
        objfmt::symbol_out rec = record_for(m, s);
        if (rec.kind == 0) continue;
        m.named_of_symbol[k] = int64_t(m.named.size());
        m.named.push_back(std::move(rec));
    }
}

symbol_ref resolve_symbol(mapper& m, uint32_t index) {
    symbol_ref r;
    if (index == 0) {
        r.how = symbol_ref::ABSOLUTE;
        return r;
    }
    const input_symbol& s = m.obj.symbols[index];
    const bool here = in_section(s);
    if (here) {
        r.where = m.section_part[s.shndx];
        r.offset = int64_t(m.section_offset[s.shndx]) + s.value;
    }
    if (is_global(s)) {
        if (m.named_of_symbol[index] < 0) return r; // refused above
        r.how = symbol_ref::GLOBAL;
        r.record = uint32_t(m.named_of_symbol[index]);
    } else if (s.shndx == SECTION_ABS) {
        r.how = symbol_ref::ABSOLUTE;
        r.offset = s.value;
    } else if (here && r.where != part::NONE) {
        r.how = symbol_ref::PART_LOCAL;
    }
    return r;
}

} // namespace elf2obj
