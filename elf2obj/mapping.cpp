#include "elf2obj/mapping.h"

#include <elf.h>

#include <algorithm>

#include "elf2obj/mapper.h"
#include "elfkit/m68k_elf.h"
#include "host/print.h"

namespace elf2obj {

namespace {

// GNU as marks an object as 68000 code only when it assembled instructions: an object of
// data alone carries no mark, and needs none.
bool has_code(const elf_object& obj) {
    for (const input_section& s : obj.sections)
        if ((s.flags & SHF_EXECINSTR) && (s.flags & SHF_ALLOC) && s.size > 0) return true;
    return false;
}

void check_object(mapper& m) {
    if (!(m.obj.flags & elfkit::EF_M68K_68000) && !m.opt.any_cpu && has_code(m.obj)) {
        m.error("not marked as 68000 code (flags " + host::format("0x%08x", unsigned(m.obj.flags)) +
                "): compile with -m68000 (or convert with --any-cpu if it runs on a 68000)");
    }
    for (size_t i : m.obj.rel_sections)
        m.error("section " + m.obj.sections[i].name +
                ": relocations without addends (SHT_REL) are not written by GNU as for the "
                "68000: assemble with m68k-linux-gnu-as");
}

// Records that items refer to come first, so that GBLSYM's 12 bits reach them; the GBLSYM
// items laid down so far are renumbered to match.
void order_named(mapper& m) {
    std::vector<bool> referenced(m.named.size(), false);
    for (auto& [pos, record] : m.gblsym_at)
        referenced[record] = true;
    std::vector<uint32_t> new_number(m.named.size());
    std::vector<objfmt::symbol_out> ordered;
    ordered.reserve(m.named.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < m.named.size(); ++i)
            if (referenced[i] == (pass == 0)) {
                new_number[i] = uint32_t(ordered.size());
                ordered.push_back(std::move(m.named[i]));
            }
    size_t count = size_t(std::count(referenced.begin(), referenced.end(), true));
    if (count > objfmt::NUMBER12_REACH)
        m.error(std::to_string(count) + " symbols are referenced, over the " +
                std::to_string(objfmt::NUMBER12_REACH) + " that items can name: split the source");
    for (auto& [pos, record] : m.gblsym_at) {
        objfmt::set_number12(&m.items[pos], objfmt::item_byte(objfmt::item_kind::GBLSYM),
                             new_number[record]);
    }
    m.named = std::move(ordered);
}

void mark_entry(mapper& m) {
    if (m.opt.entry.empty()) return;
    for (size_t k = 1; k < m.obj.symbols.size(); ++k) {
        const input_symbol& s = m.obj.symbols[k];
        int64_t rec = m.named_of_symbol[k];
        if (s.name != m.opt.entry || rec < 0 || s.shndx == SHN_UNDEF || s.shndx == SECTION_COMMON)
            continue;
        m.named[size_t(rec)].flags |= objfmt::SF_ENTRY;
        return;
    }
    m.error("--entry " + m.opt.entry + ": no global symbol of that name is defined here");
}

} // namespace

objfmt::module_out map_object(const elf_object& obj, const options& opt, report& rep) {
    mapper m(obj, opt, rep);
    check_object(m);
    place_sections(m);
    map_symbols(m);
    mark_entry(m);

    emit_part(m, part::CODE);
    if (m.part_size[size_t(part::DATA)] > 0) {
        objfmt::put_item(m.items, objfmt::item_kind::USEDATA);
        emit_part(m, part::DATA);
    }
    objfmt::put_item(m.items, objfmt::item_kind::THEEND);
    order_named(m);

    objfmt::module_out out;
    if (!rep.errors.empty()) return out;
    out.magic = opt.magic;
    out.name = opt.module_name.substr(0, 8);
    out.code_size = m.part_size[size_t(part::CODE)];
    out.data_size = m.part_size[size_t(part::DATA)];
    out.bss_size = m.part_size[size_t(part::BSS)];
    if (opt.pcrel) out.header_flags = objfmt::HEADER_SHORT_CODE_REFS | objfmt::HEADER_SMALL_DATA;
    out.named = std::move(m.named);
    out.locals = std::move(m.locals);
    out.items = std::move(m.items);
    m.note("code " + std::to_string(out.code_size) + ", data " + std::to_string(out.data_size) +
           ", uninitialised " + std::to_string(out.bss_size) + " bytes; " +
           std::to_string(out.named.size()) + " named and " + std::to_string(out.locals.size()) +
           " local records; " + std::to_string(m.relocations) + " relocations");
    return out;
}

} // namespace elf2obj
