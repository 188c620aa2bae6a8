// Memory layout: turns pass 1's hunk offsets into 68000 addresses and file positions.
//
//   code base    start stub (0, 2, 4 or 6 bytes), root code in link order, raised to even
//   data base    jump table (6 bytes a slot), then the data of all modules
//   udata base   uninitialised data of all modules, then the commons
//   _Storg_      STKSIZ bytes past the end of the uninitialised data (unless +j)
//
// Overlay code hunks keep the offsets from their own start: overlay code is linked for
// address 0 of its hunk, and its bytes follow the data in the image.
#pragma once

#include "link/context.h"

namespace romlink {

// The option defaults that follow the undefined-symbol report.
void apply_defaults(context& ctx);

// All steps, in order.
void layout(context& ctx);

void merge_ref_tallies(context& ctx);
void place_root_code(context& ctx);
void assign_slots(context& ctx);
void place_hunk_table(context& ctx);
void place_data(context& ctx);
void finish_layout(context& ctx);

// The tally of key `key` on hunk h's summary, created with count 0 when missing.
ref_tally& hunk_ref(context& ctx, int h, uint16_t key);

} // namespace romlink
