// The ".dbg" debugger file: pass 2 hands over each module's debug-information items and
// NLINE here, and dbg_finish completes the file.
#pragma once

#include "link/context.h"

namespace romlink {

struct loaded_module; // pass2.h

// The longest type string the .dbg file holds.
constexpr size_t DEBUG_TYPE_LIMIT = 63;

void dbg_begin_module(context& ctx, const loaded_module& m);
// One call per item 0x01..0x0F; `item` holds the operands (none for 0x0E and 0x0F).
void dbg_take_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item);
void dbg_take_line(context& ctx, const loaded_module& m);
void dbg_finish(context& ctx);

} // namespace romlink
