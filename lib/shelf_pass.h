// The editing pass: one walk over the old library that copies, skips, extracts, and places
// new or moved modules before or after the target, while the new library is written.
#pragma once

#include "lib/shelf_context.h"

namespace lib::shelf {

// Fills the list that the operation needs (move, delete or extract) from the plain words.
void collect_names(context& cx);

// The next usable module header from the old library or, while inserting, the module
// files: directory blocks and skipped names are passed over, the magic and the code model
// are checked. False at the end of the input.
bool read_next_header(context& cx, module_at& m);

// Puts the module into the new library.
void copy_module(context& cx, module_at& m, objfmt::stream& in);

// The pass over the old library, then the placement it still owes (an unfound target, an
// end position).
void editing_pass(context& cx);
void end_of_pass(context& cx);

} // namespace lib::shelf
