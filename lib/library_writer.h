// The write side of the library format: a library is built in one forward pass over its
// modules, with the directory kept in a 2048-byte block buffer. The buffer's block lies in
// the file as a placeholder and is written in its place when it fills up or when the library
// is finished; a filled block is followed by the module that filled it, then the next block.
//
//   begin_library     block 0 placeholder at offset 0
//   add_module        module (symbol tables first), its global names entered in the block
//   finish_library    the current block written over its placeholder
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/files.h"
#include "lib/library.h"
#include "objfmt/obj_reader.h"

namespace lib {

// Longest symbol name the writer enters in a directory (a 255-byte name buffer).
constexpr size_t MAX_DIRECTORY_NAME = 254;
// An entry of an n-character name fits while cursor + n <= this: the 2 + n + 1 bytes of the
// entry and 2 bytes for the end mark stay inside the block.
constexpr size_t DIRECTORY_FIT_LIMIT = 2043;

struct library_writer {
    host::out_file* out = nullptr;
    unsigned char block[DIRECTORY_BLOCK_SIZE] = {};
    uint64_t block_pos = 0; // file offset of the block the buffer belongs to
    size_t cursor = 4;      // next entry position inside the buffer
    uint64_t end_pos = 0;   // output position: the end of what has been written
};

enum class write_result {
    OK,
    TOO_BIG,       // a module would end, or a block start, beyond unit 0xFFFF
    WRITE_FAILED,  // the output refused bytes
    BAD_MODULE,    // the module's header does not describe its bytes, or it is cut short
    NAME_TOO_LONG, // a global name longer than MAX_DIRECTORY_NAME
};

// Whether a symbol record goes into the directory: a global that is not an undefined
// reference, or an undefined one that declares a directory definition with a nonzero value.
bool enters_directory(const objfmt::symbol_record& rec);

write_result begin_library(library_writer& w, host::out_file& out);

// Appends the module whose header `h` was read at `module_pos` of `in`, laid out with its
// symbol tables first, and enters its global names. `in` is left at the module's end.
write_result add_module(library_writer& w, const objfmt::module_header& h, objfmt::stream& in,
                        uint64_t module_pos);

// Writes the current (last) directory block in its place. False when the output failed.
bool finish_library(library_writer& w);

} // namespace lib
