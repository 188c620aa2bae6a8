// Reports of the layout. The size line, printed on every link:
//
//   Base: 000000   Code: 000124  Data: 000012  Udata: 000200  Total: 000336
//
// the hunk map (-v):
//
//   Jump Table: 12
//   Hunk: 0   Seg=0
//   		File offset =0x001c size=0x124
//   		Htab:0000  3   Stab:0000  0
//   		 1:    3
//
// the ".sym" listing (-t), one block per hunk and one for the absolutes:
//
//   Segment 00:  Hunk 000
//   	00001000 __H0_org
//   	00001000 main
//
// and the -x dump of every hunk with its symbols' flags, values and slots.
#pragma once

#include "link/context.h"

namespace romlink {

// The ".sym" listing's name, and the name it is written under until it is whole.
std::string listing_name(const context& ctx);
std::string listing_temp_name(const context& ctx);

// The listing (-t), the size line, the small-data check and the hunk map (-v).
void report_layout(context& ctx);

// Every hunk and symbol, with -x only.
void dump_hunks(context& ctx);

} // namespace romlink
