/*
 * Reads a relocatable ELF object from memory through libelf into an elf_object, throwing an
 * elfkit::failure whose file is left empty for the caller to fill in. read_elf checks the length
 * and the header, then passes three times over the sections: first each section's header and,
 * where needed, its bytes; then the symbol table, whose section indices are checked against the
 * section count now known; then the relocation sections. Only after all three does check_relocs
 * sort each list by offset and check its symbol indices, so the order of sections in the file does
 * not matter.
 */
#include "elf2obj/elf_input.h"

#include <gelf.h>

#include <algorithm>

#include "elfkit/failure.h"
#include "elfkit/m68k_elf.h"

namespace elf2obj {

namespace {

// The empty file name is filled in by elf2obj.cpp's reading() wrapper.
[[noreturn]] void fail(const std::string& what) {
    elfkit::fail("", what);
}

// elf_errmsg(-1) gives libelf's most recent error, so this must come right after the libelf call
// that failed.
[[noreturn]] void fail_libelf(const std::string& where) {
    fail(where + ": " + elf_errmsg(-1));
}

// Tests kind, class, byte order, machine and type in that order and names the first the file
// lacks; `eh` is left filled for read_elf, which keeps its e_flags.
void check_header(Elf* e, GElf_Ehdr& eh) {
    if (elf_kind(e) != ELF_K_ELF) fail("not an ELF object file");
    if (!gelf_getehdr(e, &eh)) fail_libelf("ELF header");
    if (eh.e_ident[EI_CLASS] != ELFCLASS32) fail("not a 32-bit ELF object (ELFCLASS32)");
    if (eh.e_ident[EI_DATA] != ELFDATA2MSB) fail("not a big-endian ELF object");
    if (eh.e_machine != EM_68K)
        fail("machine " + std::to_string(eh.e_machine) + " is not the 68000 (EM_68K)");
    if (eh.e_type != ET_REL)
        fail("not a relocatable object (ELF type " + std::to_string(eh.e_type) +
             "): convert the .o files, before they are linked");
}

std::string section_label(size_t i) {
    return "section " + std::to_string(i);
}

// Callers never see a null result: a section whose data libelf cannot produce fails here.
Elf_Data* section_data(Elf_Scn* scn, size_t i) {
    Elf_Data* d = elf_getdata(scn, nullptr);
    if (!d) fail_libelf(section_label(i));
    return d;
}

void read_section(Elf* e, Elf_Scn* scn, size_t i, size_t shstrndx, input_section& s) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) fail_libelf(section_label(i));
    const char* name = elf_strptr(e, shstrndx, sh.sh_name);
    if (!name) fail(section_label(i) + ": its name lies outside the section-name table");
    s.name = name;
    s.type = sh.sh_type;
    s.flags = uint32_t(sh.sh_flags);
    s.align = uint32_t(sh.sh_addralign);
    s.size = uint32_t(sh.sh_size);
    // NOBITS, NULL and empty sections keep only their size, never bytes.
    if (sh.sh_type == SHT_NOBITS || sh.sh_type == SHT_NULL || sh.sh_size == 0) return;
    // Only sections that may become code or data need their bytes, and groups their member
    // list (words that libelf hands over in the host's byte order).
    if (!(sh.sh_flags & SHF_ALLOC) && sh.sh_type != SHT_GROUP) return;
    Elf_Data* d = section_data(scn, i);
    // A data size unlike the header's, or no buffer for a nonzero size, means the section's range
    // runs past the image, as in a cut file.
    if (d->d_size != sh.sh_size || (d->d_size && !d->d_buf))
        fail(section_label(i) + " (" + s.name + "): its bytes lie outside the file");
    const uint8_t* p = static_cast<const uint8_t*>(d->d_buf);
    s.bytes.assign(p, p + d->d_size);
}

// The section of a symbol: its own field, or with extended section numbering (SHN_XINDEX)
// the word of the SHT_SYMTAB_SHNDX table that goes with the symbol table.
uint32_t symbol_section(const GElf_Sym& sym, uint32_t extended, const std::string& label) {
    // The reserved indices become SECTION_ABS and SECTION_COMMON, so that with extended numbering
    // real section numbers equal to SHN_ABS or SHN_COMMON stay distinct from them.
    switch (sym.st_shndx) {
    case SHN_ABS: return SECTION_ABS;
    case SHN_COMMON: return SECTION_COMMON;
    case SHN_XINDEX:
        // read_symbols passes SHN_UNDEF when there is no extended table, so SHN_XINDEX without one
        // fails.
        if (extended == SHN_UNDEF) fail(label + ": its section index lies in no extended table");
        return extended;
    default: return sym.st_shndx;
    }
}

// The SHT_SYMTAB_SHNDX section that belongs to symbol table `symtab`, or null.
Elf_Data* extended_indices(Elf* e, size_t symtab, size_t shnum) {
    // A header that cannot be read here fails the whole object, even if it is not the table
    // sought.
    for (size_t i = 1; i < shnum; ++i) {
        Elf_Scn* scn = elf_getscn(e, i);
        GElf_Shdr sh;
        if (!scn || !gelf_getshdr(scn, &sh)) fail_libelf(section_label(i));
        if (sh.sh_type == SHT_SYMTAB_SHNDX && sh.sh_link == symtab) return section_data(scn, i);
    }
    return nullptr;
}

void read_symbols(Elf* e, Elf_Scn* scn, size_t i, elf_object& obj) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) fail_libelf(section_label(i));
    // Only one SHT_SYMTAB is accepted.
    if (!obj.symbols.empty()) fail("more than one symbol table");
    Elf_Data* d = section_data(scn, i);
    // obj.sections already has its full size from read_elf, so the search covers every section.
    Elf_Data* xd = extended_indices(e, i, obj.sections.size());
    // Trailing bytes short of a whole entry are ignored: 33 bytes give 2 symbols of 16.
    size_t count = d->d_size / sizeof(Elf32_Sym);
    // One word per symbol is needed: 10 symbols need at least 40 bytes of extended indices.
    if (xd && xd->d_size / sizeof(Elf32_Word) < count)
        fail(section_label(i) + ": the extended section index table is shorter than it");
    obj.symbols.resize(count);
    for (size_t k = 0; k < count; ++k) {
        GElf_Sym sym;
        Elf32_Word extended = SHN_UNDEF;
        if (!gelf_getsymshndx(d, xd, int(k), &sym, &extended))
            fail_libelf("symbol " + std::to_string(k));
        input_symbol& out = obj.symbols[k];
        // The symbol table's sh_link is its string table.
        const char* name = elf_strptr(e, sh.sh_link, sym.st_name);
        if (!name) fail("symbol " + std::to_string(k) + ": its name lies outside the name table");
        out.name = name;
        out.value = uint32_t(sym.st_value);
        out.size = uint32_t(sym.st_size);
        out.bind = uint8_t(GELF_ST_BIND(sym.st_info));
        out.type = uint8_t(GELF_ST_TYPE(sym.st_info));
        out.shndx = symbol_section(sym, xd ? extended : SHN_UNDEF, "symbol " + std::to_string(k));
        bool special =
            out.shndx == SHN_UNDEF || out.shndx == SECTION_ABS || out.shndx == SECTION_COMMON;
        // Apart from undefined, absolute and common, each index must name an existing section,
        // which lets the mapping index sections without its own test.
        if (!special && out.shndx >= obj.sections.size())
            fail("symbol " + std::to_string(k) + " (" + out.name + "): section index " +
                 std::to_string(out.shndx) + " does not exist");
    }
}

void read_relocs(Elf_Scn* scn, size_t i, elf_object& obj) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) fail_libelf(section_label(i));
    // sh_info of a relocation section names the section it patches; 0, the null section, is
    // refused like an index past the end.
    size_t target = sh.sh_info;
    if (target == 0 || target >= obj.sections.size())
        fail(section_label(i) + ": relocations for section " + std::to_string(target) +
             ", which does not exist");
    // SHT_REL sections are only recorded, for the mapping to refuse; their entries are never read.
    if (sh.sh_type == SHT_REL) {
        obj.rel_sections.push_back(i);
        return;
    }
    Elf_Data* d = section_data(scn, i);
    size_t count = d->d_size / sizeof(Elf32_Rela);
    // Several RELA sections aimed at one target append to the same list.
    std::vector<input_reloc>& list = obj.relocs[target];
    for (size_t k = 0; k < count; ++k) {
        GElf_Rela r;
        if (!gelf_getrela(d, int(k), &r)) fail_libelf(section_label(i));
        list.push_back({uint32_t(r.r_offset), uint32_t(GELF_R_TYPE(r.r_info)),
                        uint32_t(GELF_R_SYM(r.r_info)), int32_t(r.r_addend)});
    }
}

// Relocations name existing symbols (checked once the symbol table is read, whatever the
// order of the sections).
void check_relocs(elf_object& obj) {
    for (auto& [target, list] : obj.relocs) {
        // stable_sort keeps relocations at one offset in their file order.
        std::stable_sort(list.begin(), list.end(), [](const input_reloc& a, const input_reloc& b) {
            return a.offset < b.offset;
        });
        // Symbol 0 is accepted when the object has no symbol table at all; the symbol index is
        // otherwise held to the table's size.
        for (const input_reloc& r : list)
            if (r.sym >= obj.symbols.size() && !(r.sym == 0 && obj.symbols.empty()))
                fail(obj.sections[target].name + ": relocation at offset " +
                     std::to_string(r.offset) + " names symbol " + std::to_string(r.sym) +
                     ", which does not exist");
    }
}

// libelf names neither an empty file nor one that ends inside the ELF header.
void check_length(const std::vector<uint8_t>& file) {
    if (file.empty()) fail("empty file, not an ELF object: compile or assemble it again");
    // At most the file's own length is compared, so a 2-byte file "\x7fE" still counts as starting
    // like ELF.
    const size_t magic = std::min<size_t>(SELFMAG, file.size());
    // Only a file that starts like ELF yet is shorter than the header gets this message: a 20-byte
    // one is reported as 20 of 52 bytes; others are left to libelf.
    if (file.size() < sizeof(Elf32_Ehdr) && std::equal(file.begin(), file.begin() + magic, ELFMAG))
        fail("cut short in the ELF header (" + std::to_string(file.size()) + " of " +
             std::to_string(sizeof(Elf32_Ehdr)) + " bytes): compile or assemble it again");
}

} // namespace

elf_object read_elf(const std::vector<uint8_t>& file) {
    if (!elfkit::libelf_ready()) fail("libelf is out of date");
    check_length(file);
    // libelf may convert the image in place: it works on its own copy.
    std::vector<char> image(file.begin(), file.end());
    // `image` is declared before `e`, so it is destroyed after the handle whose buffer it is.
    elfkit::elf_handle e(elf_memory(image.data(), image.size()));
    if (!e) fail_libelf("ELF file");
    GElf_Ehdr eh;
    check_header(e.get(), eh);

    elf_object obj;
    obj.flags = eh.e_flags;
    size_t shnum = 0, shstrndx = 0;
    if (elf_getshdrnum(e.get(), &shnum) != 0) fail_libelf("section headers");
    // With more than 65279 sections the real counts lie in section 0's header, which libelf
    // reads from a file in a foreign byte order only once the headers are loaded.
    GElf_Shdr first;
    // Reading section 0's header first makes the counts taken from it right for a file in either
    // byte order.
    if (shnum > 0 && !gelf_getshdr(elf_getscn(e.get(), 0), &first)) fail_libelf("section 0");
    if (elf_getshdrstrndx(e.get(), &shstrndx) != 0) fail_libelf("section names");
    // libelf reports no sections when their table lies beyond the end of a cut file.
    if (eh.e_shoff != 0 &&
        (shnum == 0 || eh.e_shoff + uint64_t(shnum) * eh.e_shentsize > image.size()))
        fail("the section headers lie outside the file (is it cut short?)");
    // Entry 0 stays a default record, so obj.sections is indexed as the file numbers its sections.
    obj.sections.resize(shnum);
    for (size_t i = 1; i < shnum; ++i) {
        Elf_Scn* scn = elf_getscn(e.get(), i);
        if (!scn) fail_libelf(section_label(i));
        read_section(e.get(), scn, i, shstrndx, obj.sections[i]);
    }
    // Symbols are read only after every section, so their section indices can be checked against
    // the full count.
    for (size_t i = 1; i < shnum; ++i) {
        Elf_Scn* scn = elf_getscn(e.get(), i);
        uint32_t type = obj.sections[i].type;
        if (type == SHT_SYMTAB) read_symbols(e.get(), scn, i, obj);
    }
    // Section 0 is skipped, as in the loops above.
    for (size_t i = 1; i < shnum; ++i) {
        uint32_t type = obj.sections[i].type;
        if (type == SHT_RELA || type == SHT_REL) read_relocs(elf_getscn(e.get(), i), i, obj);
    }
    // Runs once all relocation sections are in, whatever their place beside the symbol table.
    check_relocs(obj);
    return obj;
}

} // namespace elf2obj
