// Structures in the ".dbg" file. Each module numbers its structure tags 1, 2, ... in the
// order of its DBG_STRUCT_TAG items; the file numbers structures once for the whole link, so
// that a structure several modules declare with the same layout gets one number.
#pragma once

#include "link/dbg_state.h"

namespace romlink {

// A module starts its tag numbering afresh.
void structs_begin_module(dbg_state& d);
// DBG_STRUCT_TAG: a new structure without members becomes the module's next tag.
void struct_tag(context& ctx, uint16_t name);
// DBG_STRUCT_DEF: size and members of tag k, then k is resolved. A member whose type is a
// structure names that structure's tag.
struct member_layout {
    uint16_t name = 0, type = 0, offset = 0;
    bool bit_field = false;
    uint8_t bit_pos = 0, bit_width = 0;
    bool is_struct = false; // the type's base letter is ':'
    uint16_t tag = 0;
};
void struct_define(context& ctx, uint16_t k, uint16_t size, const std::vector<member_layout>& ms);
// The file's structure number for the module's tag k (1..512); fatal "Bad struct index!"
// for any other k and for a k that no tag of the module has filled.
uint16_t resolve_struct(context& ctx, uint16_t k);
// The tag record of k, checked as resolve_struct checks it.
struct_record& module_struct(context& ctx, uint16_t k);

} // namespace romlink
