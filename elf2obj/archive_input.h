// An ar archive of relocatable objects (GNU or BSD member names), read through libelf into its
// members' names and bytes, in archive order. The archive symbol table and the long-name table
// are not members. A thin archive, whose members lie in files of their own, is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf2obj/elf_input.h"

namespace elf2obj {

struct archive_member {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Whether the file starts with the signature of an archive, thin or not.
bool is_archive(const std::vector<uint8_t>& file);

// The members of the archive; throws elfkit::failure (its file left empty) saying what is
// wrong.
std::vector<archive_member> read_archive(const std::vector<uint8_t>& file);

} // namespace elf2obj
