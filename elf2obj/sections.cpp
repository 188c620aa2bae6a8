// Where each ELF section goes, decided by its flags through one table of cases:
//
//   executable                      -> code
//   allocated read-only (.rodata*)  -> code: it stays in ROM (data with --rodata=data)
//   allocated writable with bytes   -> data
//   allocated without bytes         -> uninitialised data
//   not allocated (.comment, ...)   -> dropped (a -v note); .eh_frame dropped with a warning
//   a group of sections not allocated (-g3)  -> dropped
//   other section groups, TLS, constructor tables -> refused
//   alignment beyond 2 asked by the source  -> refused (--align=even: even, with a warning)
#include <elf.h>

#include <cstring>

#include "elf2obj/mapper.h"

namespace elf2obj {

namespace {

enum class disposition { CODE, DATA, BSS, DROP, DROP_WARN, REFUSE, IGNORE };

struct section_rule {
    bool (*matches)(const input_section& s, const options& opt);
    disposition how;
    const char* why; // the note, warning or error
};

bool named_like(const input_section& s, const char* prefix) {
    return s.name.rfind(prefix, 0) == 0;
}
bool is_constructor_table(const input_section& s) {
    return s.type == SHT_INIT_ARRAY || s.type == SHT_FINI_ARRAY || s.type == SHT_PREINIT_ARRAY ||
           named_like(s, ".init_array") || named_like(s, ".fini_array") ||
           named_like(s, ".preinit_array") || named_like(s, ".ctors") || named_like(s, ".dtors");
}
bool is_table(const input_section& s) {
    return s.type == SHT_NULL || s.type == SHT_SYMTAB || s.type == SHT_STRTAB ||
           s.type == SHT_RELA || s.type == SHT_REL || s.type == SHT_SYMTAB_SHNDX;
}
bool read_only(const input_section& s) {
    return !(s.flags & (SHF_WRITE | SHF_EXECINSTR));
}

constexpr section_rule SECTION_RULES[] = {
    {[](const input_section& s, const options&) { return s.type == SHT_GROUP; },
     disposition::REFUSE,
     "section groups (C++ inline functions and templates) cannot be expressed in an object "
     "module: compile C, or C++ without inline functions and templates"},
    {[](const input_section& s, const options&) { return (s.flags & SHF_TLS) != 0; },
     disposition::REFUSE,
     "thread-local storage cannot be expressed: declare the variable without "
     "__thread"},
    {[](const input_section& s, const options&) { return is_constructor_table(s); },
     disposition::REFUSE,
     "constructor table: no start-up code would run it (no __attribute__((constructor)), no C++ "
     "static constructors)"},
    {[](const input_section& s, const options&) { return s.name == ".eh_frame"; },
     disposition::DROP_WARN, "unwind tables dropped: compile with -fno-asynchronous-unwind-tables"},
    {[](const input_section& s, const options&) { return is_table(s); }, disposition::IGNORE, ""},
    {[](const input_section& s, const options&) { return !(s.flags & SHF_ALLOC); },
     disposition::DROP, "dropped (not allocated)"},
    {[](const input_section& s, const options&) { return s.type == SHT_NOBITS; }, disposition::BSS,
     ""},
    {[](const input_section& s, const options&) { return (s.flags & SHF_EXECINSTR) != 0; },
     disposition::CODE, ""},
    {[](const input_section& s, const options& o) { return read_only(s) && o.rodata_in_data; },
     disposition::DATA, ""},
    {[](const input_section& s, const options&) { return read_only(s); }, disposition::CODE, ""},
    {[](const input_section&, const options&) { return true; }, disposition::DATA, ""},
};

const section_rule& rule_for(const input_section& s, const options& opt) {
    for (const section_rule& r : SECTION_RULES)
        if (r.matches(s, opt)) return r;
    return SECTION_RULES[std::size(SECTION_RULES) - 1];
}

const char* const PART_NAMES[PARTS] = {"code", "data", "uninitialised data"};

// A group whose members are all sections that are not loaded (GCC's -g3 puts each set of
// macro definitions of the debug information in one): dropped with them.
bool group_of_unloaded_sections(const std::vector<input_section>& sections,
                                const input_section& g) {
    if (g.type != SHT_GROUP || g.bytes.size() < 8 || g.bytes.size() % 4 != 0) return false;
    for (size_t at = 4; at < g.bytes.size(); at += 4) {
        uint32_t member; // a word in the host's byte order, as libelf hands it over
        std::memcpy(&member, &g.bytes[at], sizeof member);
        if (member == 0 || member >= sections.size() || (sections[member].flags & SHF_ALLOC))
            return false;
    }
    return true;
}

// GNU as gives the sections it makes itself alignment 4 whatever they hold; any other
// alignment beyond 2 is the source's request (aligned attribute, .balign), which GCC takes
// for granted: it folds (uintptr_t)p & 15 to 0. The linker places sections at even addresses.
bool assembler_default(const input_section& s) {
    return s.align == 4 && (s.name == ".text" || s.name == ".data" || s.name == ".bss");
}

void check_alignment(mapper& m, const input_section& s, part p) {
    if (s.align <= 2) return;
    const std::string asks =
        "section " + s.name + ": asks for alignment " + std::to_string(s.align);
    const std::string placed = asks + ", placed at an even offset of the " + PART_NAMES[size_t(p)];
    if (assembler_default(s) || s.size == 0) return m.note(placed);
    if (m.opt.even_alignment) return m.warn(placed + " (--align=even)");
    m.error(asks + ", but the linker places sections at even addresses only: " + ALIGN_ADVICE);
}

} // namespace

void place_sections(mapper& m) {
    const size_t n = m.obj.sections.size();
    m.section_part.assign(n, part::NONE);
    m.section_offset.assign(n, 0);
    for (size_t i = 1; i < n; ++i) {
        const input_section& s = m.obj.sections[i];
        const std::string label = "section " + s.name;
        if (group_of_unloaded_sections(m.obj.sections, s)) {
            m.note(label + ": dropped (a group of sections that are not loaded)");
            continue;
        }
        const section_rule& r = rule_for(s, m.opt);
        part p = part::NONE;
        switch (r.how) {
        case disposition::REFUSE: m.error(label + ": " + r.why); continue;
        case disposition::DROP_WARN: m.warn(label + ": " + r.why); continue;
        case disposition::DROP: m.note(label + ": " + r.why); continue;
        case disposition::IGNORE: continue;
        case disposition::CODE: p = part::CODE; break;
        case disposition::DATA: p = part::DATA; break;
        case disposition::BSS: p = part::BSS; break;
        }
        uint32_t& size = m.part_size[size_t(p)];
        size += size & 1; // every section starts at an even offset
        check_alignment(m, s, p);
        m.section_part[i] = p;
        m.section_offset[i] = size;
        if (uint64_t(size) + s.size > 0x7FFFFFFF) {
            m.error(label + ": the " + PART_NAMES[size_t(p)] + " would exceed 2 GB");
            m.section_part[i] = part::NONE;
            continue;
        }
        size += s.size;
    }
    // The linker adds module sizes as they are: an odd code size would put the next
    // module's code at an odd address.
    for (uint32_t& size : m.part_size)
        size += size & 1;
}

} // namespace elf2obj
