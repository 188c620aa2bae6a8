// The library file: object modules back to back with a directory of the global symbols they
// define. This is the read side shared by the linker (directory search), the librarian and
// the symbol lister (member walk). All fields are little-endian; offsets count 4-byte units
// from the start of the file in 16-bit fields.
//
//   offset 0      directory block (2048 bytes): magic 0x616A, next_block, entries...
//   offset 2048   module, module, ... (each module_len * 4 bytes)
//   ...           further directory blocks, each directly after the module being written
//                 when the previous block filled up
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/bytes.h"
#include "objfmt/obj_reader.h"

namespace lib {

constexpr size_t DIRECTORY_BLOCK_SIZE = 2048;
constexpr uint32_t MAX_LIBRARY_BYTES = 0xFFFF * 4; // 262140
constexpr uint16_t LIBRARY_MAGIC = objfmt::LIBRARY_MAGIC;

struct directory_entry {
    uint16_t module_offset = 0; // 4-byte units
    std::string symbol_name;
};

struct directory_block {
    unsigned char bytes[DIRECTORY_BLOCK_SIZE] = {};
    uint16_t magic() const { return host::get_le16(bytes); }
    uint16_t next_block() const { return host::get_le16(bytes + 2); }
};

// Reads the 2048-byte block at byte position `pos`. False when the file ends before the whole
// block; the missing bytes read as zeros, so a caller may still use what arrived.
bool read_directory_block(objfmt::stream& in, uint64_t pos, directory_block& block);

// The entries of one block, in stored order, up to the end mark (a module_offset of 0 or
// 0xFFFF). An entry whose name runs into the end of the block without a NUL ends the list.
std::vector<directory_entry> block_entries(const directory_block& block);

// ---- member walk ----

enum class member_kind {
    DIRECTORY,
    MODULE,
    BAD, // 36 bytes whose first word is none of the four magics: the walk ends after it
};

struct member {
    member_kind kind = member_kind::MODULE;
    uint64_t pos = 0;             // byte position of the member's first byte
    objfmt::module_header header; // the 36 bytes at pos (a directory block's too)
};

// Walks a library's members from offset 0: a directory block is followed by the member 2048
// bytes later, a module by the member module_len * 4 bytes later. The walk ends at fewer than
// 36 bytes, after a BAD member, and after a module whose module_len is 0 (which would
// otherwise name itself as its successor).
class member_walker {
  public:
    explicit member_walker(objfmt::stream& in, uint64_t start = 0) : in_(in), next_(start) {}
    bool next(member& m);
    // Where the next member would start; once the file has ended, where it ended.
    uint64_t position() const { return next_; }

  private:
    objfmt::stream& in_;
    uint64_t next_;
    bool ended_ = false;
};

} // namespace lib
