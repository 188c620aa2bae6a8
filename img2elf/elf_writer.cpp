#include "img2elf/elf_writer.h"

#include <gelf.h>

#include "elfkit/failure.h"
#include "elfkit/m68k_elf.h"

namespace img2elf {
namespace {

uint64_t align_up(uint64_t v, uint64_t a) {
    return (v + a - 1) / a * a;
}

// Where each part goes in the file.
struct file_layout {
    std::vector<uint64_t> segment_offset;
    std::vector<uint64_t> section_offset;
    uint64_t symtab = 0, strtab = 0, shstrtab = 0, section_headers = 0;
};

// Names joined into a string table; offsets[i] is where names[i] starts.
struct string_table {
    std::string bytes{'\0'};
    uint32_t add(const std::string& name) {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes += name;
        bytes += '\0';
        return at;
    }
};

file_layout lay_out(const elf_plan& plan, size_t symtab_size, size_t strtab_size,
                    size_t shstrtab_size) {
    file_layout l;
    uint64_t at = sizeof(Elf32_Ehdr) + plan.segments.size() * sizeof(Elf32_Phdr);
    for (const elf_segment& s : plan.segments) {
        at += (s.vaddr - at) % SEGMENT_ALIGN;
        l.segment_offset.push_back(at);
        at += s.filesz;
    }
    for (const output_section& s : plan.sections) {
        if (s.segment >= 0) {
            const elf_segment& seg = plan.segments[s.segment];
            l.section_offset.push_back(l.segment_offset[s.segment] + (s.addr - seg.vaddr));
        } else {
            at = align_up(at, 2);
            l.section_offset.push_back(at);
            if (s.type != SHT_NOBITS) at += s.bytes.size;
        }
    }
    l.symtab = align_up(at, 4);
    l.strtab = l.symtab + symtab_size;
    l.shstrtab = l.strtab + strtab_size;
    l.section_headers = align_up(l.shstrtab + shstrtab_size, 4);
    return l;
}

class writer {
  public:
    writer(const elf_plan& plan, const rom_program& program) : plan_(plan), program_(program) {}

    bool write(int fd, std::string& error) {
        if (!elfkit::libelf_ready()) return fail(error);
        build_tables();
        elfkit::elf_handle elf(elf_begin(fd, ELF_C_WRITE, nullptr));
        if (!elf) return fail(error);
        elf_ = elf.get();
        layout_ = lay_out(plan_, symbols_.size() * sizeof(Elf32_Sym), strtab_.bytes.size(),
                          shstrtab_.bytes.size());
        if (!write_header() || !write_program_headers() || !write_sections() || !write_tables())
            return fail(error);
        elf_flagelf(elf_, ELF_C_SET, ELF_F_LAYOUT);
        if (elf_update(elf_, ELF_C_WRITE) < 0) return fail(error);
        return true;
    }

  private:
    static bool fail(std::string& error) {
        error = elf_errmsg(-1);
        return false;
    }

    // Section symbols first (local), then the program's symbols (global).
    void build_tables() {
        symbols_.push_back(Elf32_Sym{});
        for (size_t i = 0; i < plan_.sections.size(); ++i) {
            Elf32_Sym s{};
            s.st_value = plan_.sections[i].addr;
            s.st_info = ELF32_ST_INFO(STB_LOCAL, STT_SECTION);
            s.st_shndx = static_cast<Elf32_Half>(i + 1);
            symbols_.push_back(s);
        }
        for (const output_symbol& e : plan_.symbols) {
            Elf32_Sym s{};
            s.st_name = strtab_.add(e.name);
            s.st_value = e.value;
            s.st_size = e.size;
            s.st_info = ELF32_ST_INFO(STB_GLOBAL, e.type);
            s.st_shndx =
                e.section == ABSOLUTE_SECTION ? SHN_ABS : static_cast<Elf32_Half>(e.section + 1);
            symbols_.push_back(s);
        }
        for (const output_section& s : plan_.sections)
            section_names_.push_back(shstrtab_.add(s.name));
        for (const char* name : {".symtab", ".strtab", ".shstrtab"})
            section_names_.push_back(shstrtab_.add(name));
    }

    bool write_header() {
        Elf32_Ehdr* h = elf32_newehdr(elf_);
        if (!h) return false;
        h->e_ident[EI_CLASS] = ELFCLASS32;
        h->e_ident[EI_DATA] = ELFDATA2MSB;
        h->e_ident[EI_VERSION] = EV_CURRENT;
        h->e_ident[EI_OSABI] = ELFOSABI_NONE;
        h->e_type = ET_EXEC;
        h->e_machine = EM_68K;
        h->e_version = EV_CURRENT;
        h->e_entry = plan_.entry;
        h->e_flags = elfkit::EF_M68K_68000;
        h->e_phoff = plan_.segments.empty() ? 0 : sizeof(Elf32_Ehdr);
        h->e_shoff = static_cast<Elf32_Off>(layout_.section_headers);
        h->e_shstrndx = static_cast<Elf32_Half>(plan_.sections.size() + 3);
        return true;
    }

    bool write_program_headers() {
        if (plan_.segments.empty()) return true;
        Elf32_Phdr* ph = elf32_newphdr(elf_, plan_.segments.size());
        if (!ph) return false;
        for (size_t i = 0; i < plan_.segments.size(); ++i) {
            const elf_segment& s = plan_.segments[i];
            ph[i] = Elf32_Phdr{};
            ph[i].p_type = PT_LOAD;
            ph[i].p_offset = static_cast<Elf32_Off>(layout_.segment_offset[i]);
            ph[i].p_vaddr = s.vaddr;
            ph[i].p_paddr = s.paddr;
            ph[i].p_filesz = s.filesz;
            ph[i].p_memsz = s.memsz;
            ph[i].p_flags = s.flags;
            ph[i].p_align = SEGMENT_ALIGN;
        }
        elf_flagphdr(elf_, ELF_C_SET, ELF_F_DIRTY);
        return true;
    }

    // One section with its bytes (ELF_T_BYTE: they are already in the 68000's order).
    bool add_section(uint32_t name, Elf32_Word type, Elf32_Word flags, Elf32_Addr addr,
                     uint64_t offset, const void* bytes, size_t size, Elf_Type data_type,
                     Elf32_Word align) {
        Elf_Scn* scn = elf_newscn(elf_);
        if (!scn) return false;
        if (type != SHT_NOBITS && size) {
            Elf_Data* d = elf_newdata(scn);
            if (!d) return false;
            d->d_buf = const_cast<void*>(bytes);
            d->d_size = size;
            d->d_type = data_type;
            d->d_align = align;
            d->d_off = 0;
            d->d_version = EV_CURRENT;
        }
        Elf32_Shdr* sh = elf32_getshdr(scn);
        if (!sh) return false;
        sh->sh_name = name;
        sh->sh_type = type;
        sh->sh_flags = flags;
        sh->sh_addr = addr;
        sh->sh_offset = static_cast<Elf32_Off>(offset);
        sh->sh_size = static_cast<Elf32_Word>(size);
        sh->sh_addralign = align;
        return true;
    }

    bool write_sections() {
        for (size_t i = 0; i < plan_.sections.size(); ++i) {
            const output_section& s = plan_.sections[i];
            if (!add_section(section_names_[i], s.type, s.flags, s.addr, layout_.section_offset[i],
                             program_.payload() + s.bytes.offset, s.bytes.size, ELF_T_BYTE, 2))
                return false;
        }
        return true;
    }

    bool write_tables() {
        const size_t n = plan_.sections.size();
        if (!add_section(section_names_[n], SHT_SYMTAB, 0, 0, layout_.symtab, symbols_.data(),
                         symbols_.size() * sizeof(Elf32_Sym), ELF_T_SYM, 4))
            return false;
        Elf32_Shdr* symtab = elf32_getshdr(elf_getscn(elf_, n + 1));
        symtab->sh_link = static_cast<Elf32_Word>(n + 2);
        symtab->sh_info = static_cast<Elf32_Word>(n + 1); // the first global symbol
        symtab->sh_entsize = sizeof(Elf32_Sym);
        return add_section(section_names_[n + 1], SHT_STRTAB, 0, 0, layout_.strtab,
                           strtab_.bytes.data(), strtab_.bytes.size(), ELF_T_BYTE, 1) &&
               add_section(section_names_[n + 2], SHT_STRTAB, 0, 0, layout_.shstrtab,
                           shstrtab_.bytes.data(), shstrtab_.bytes.size(), ELF_T_BYTE, 1);
    }

    const elf_plan& plan_;
    const rom_program& program_;
    Elf* elf_ = nullptr;
    file_layout layout_;
    std::vector<Elf32_Sym> symbols_;
    string_table strtab_, shstrtab_;
    std::vector<uint32_t> section_names_;
};

} // namespace

void write_elf(int fd, const std::string& output_name, const elf_plan& plan,
               const rom_program& program) {
    writer w(plan, program);
    std::string error;
    if (!w.write(fd, error)) elfkit::fail(output_name, "cannot write: " + error);
}

} // namespace img2elf
