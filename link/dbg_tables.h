// The end of the ".dbg" file, after the modules' own entries: a symbol entry for every
// absolute and global symbol of the link and for every member of every structure, then the
// structure table, the name table and, last, the header block.
//
//   structure table entry:  name  size  first member entry  one past the last
#pragma once

#include "link/dbg_state.h"

namespace romlink {

// The entry of a global or absolute symbol: its name, the type a DBG_GLOBAL item gave it,
// and its address with its hunk.
dbg_entry global_symbol_entry(const symbol_entry& e);

void write_globals_and_tables(context& ctx);

} // namespace romlink
