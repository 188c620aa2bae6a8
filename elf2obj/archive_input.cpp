#include "elf2obj/archive_input.h"

#include <cstring>

#include "elfkit/failure.h"
#include "elfkit/m68k_elf.h"

namespace elf2obj {

namespace {

constexpr char SIGNATURE[] = "!<arch>\n";
constexpr size_t SIGNATURE_SIZE = sizeof SIGNATURE - 1;
constexpr char THIN_SIGNATURE[] = "!<thin>\n";
// A BSD archive keeps a member's name in front of its bytes, "#1/" giving its length.
constexpr char BSD_NAME_PREFIX[] = "#1/";
constexpr size_t BSD_NAME_PREFIX_SIZE = sizeof BSD_NAME_PREFIX - 1;
constexpr uint64_t AR_HEADER_SIZE = 60;

// The symbol table ("/", "/SYM64/") and the long-name table ("//") are libelf's names for
// the archive's own members.
bool starts_with(const std::vector<uint8_t>& file, const char* signature) {
    return file.size() >= SIGNATURE_SIZE &&
           std::memcmp(file.data(), signature, SIGNATURE_SIZE) == 0;
}

// BSD's symbol tables are the archive's own members, as GNU's "/" is.
bool is_archive_table(const std::string& name) {
    return name[0] == '/' || name.rfind("__.SYMDEF", 0) == 0;
}

// The name length a BSD member header gives in the name field ("#1/12"), or -1 for a GNU name.
int64_t bsd_name_length(const char* raw_name) {
    if (!raw_name || std::strncmp(raw_name, BSD_NAME_PREFIX, BSD_NAME_PREFIX_SIZE) != 0) return -1;
    int64_t n = 0;
    const char* p = raw_name + BSD_NAME_PREFIX_SIZE;
    // The raw name field holds at most 13 digits after the prefix: every one is read, so an
    // impossible length is refused as one, not cut to a plausible one.
    for (; *p >= '0' && *p <= '9' && n < INT64_MAX / 10 - 9; ++p)
        n = n * 10 + (*p - '0');
    return p == raw_name + BSD_NAME_PREFIX_SIZE ? -1 : n;
}

// A member whose name lies in front of its bytes: the name (up to its first NUL) is taken off.
void take_bsd_name(archive_member& m, const char* raw_name) {
    const int64_t n = bsd_name_length(raw_name);
    if (n < 0) return;
    if (uint64_t(n) > m.bytes.size())
        elfkit::fail("", m.name + ": its name is longer than the member (a damaged BSD archive)");
    m.name.assign(m.bytes.begin(), m.bytes.begin() + n);
    m.name.resize(std::strlen(m.name.c_str()));
    m.bytes.erase(m.bytes.begin(), m.bytes.begin() + n);
    if (m.name.empty()) elfkit::fail("", "a member of the BSD archive has an empty name");
}

// The size field of the member header at `at` (ten decimal digits, space padded); libelf
// has read the header, so it lies inside the file.
uint64_t stored_size(const std::vector<uint8_t>& file, uint64_t at) {
    constexpr size_t size_at = 48, size_digits = 10;
    uint64_t n = 0;
    for (size_t i = 0; i < size_digits && at + size_at + i < file.size(); ++i) {
        uint8_t c = file[at + size_at + i];
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

bool is_archive(const std::vector<uint8_t>& file) {
    return starts_with(file, SIGNATURE) || starts_with(file, THIN_SIGNATURE);
}

std::vector<archive_member> read_archive(const std::vector<uint8_t>& file) {
    if (starts_with(file, THIN_SIGNATURE))
        elfkit::fail("", "a thin archive: its members are not inside it; make a normal archive "
                         "with ar (without T or --thin)");
    if (!elfkit::libelf_ready()) elfkit::fail("", "libelf is out of date");
    std::vector<char> image(file.begin(), file.end());
    elfkit::elf_handle ar(elf_memory(image.data(), image.size()));
    if (!ar || elf_kind(ar.get()) != ELF_K_AR)
        elfkit::fail("", std::string("not a readable archive: ") + elf_errmsg(-1));
    std::vector<archive_member> members;
    size_t read = 0;
    // libelf ends the walk the same way at the end and at a header it cannot read: the walk
    // must reach the end of the file (members start at even offsets).
    uint64_t end = SIGNATURE_SIZE;
    // Members of an archive in memory are opened with ELF_C_READ_MMAP (libelf refuses
    // ELF_C_READ without a file descriptor).
    for (bool more = true; more;) {
        elfkit::elf_handle member(elf_begin(-1, ELF_C_READ_MMAP, ar.get()));
        if (!member) break; // the end, or a member header libelf cannot read (checked below)
        ++read;
        Elf_Arhdr* header = elf_getarhdr(member.get());
        if (!header || !header->ar_name)
            elfkit::fail("", "member " + std::to_string(read) + ": " + elf_errmsg(-1));
        std::string name = header->ar_name;
        size_t size = 0;
        const char* raw = elf_rawfile(member.get(), &size);
        if (!raw && size != 0) elfkit::fail("", name + ": its bytes lie outside the archive");
        int64_t at = elf_getaroff(member.get());
        if (at < 0) elfkit::fail("", name + ": " + elf_errmsg(-1));
        // libelf clips a member cut short by the end of the file: its header tells.
        end = uint64_t(at) + AR_HEADER_SIZE + stored_size(file, uint64_t(at));
        if (end > file.size() || uint64_t(at) + AR_HEADER_SIZE + size != end)
            elfkit::fail("", name + ": cut short (the archive ends inside it)");
        end += end & 1;
        archive_member m{name, std::vector<uint8_t>(raw, raw + size)};
        take_bsd_name(m, header->ar_rawname);
        if (!is_archive_table(m.name)) members.push_back(std::move(m));
        more = elf_next(member.get()) != ELF_C_NULL;
    }
    if (end < file.size())
        elfkit::fail("", "member " + std::to_string(read + 1) + " at offset " +
                             std::to_string(end) + ": not a readable member header");
    return members;
}

} // namespace elf2obj
