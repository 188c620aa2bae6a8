// Line blocks of the ".dbg" file: where each source line's code starts.
//
//   3039  address  hunk|address>>16  file  line  stream (54 bytes)
//
// The stream holds one code per line after the first, each line one higher than the one
// before and starting d bytes after it: 00..7F is d itself; 80..FD and a second byte are
// d = (first - 0x80) * 256 + second; FE and four bytes mark a change of source file and give
// its time stamp; FF ends the stream.
#pragma once

#include "link/dbg_state.h"

namespace romlink {

// The address pass 2 is loading code at.
int32_t code_address(const context& ctx);

// NLINE: the next line starts at the current code address. Ignored while no line block is
// open (before the first source-line item and after a file-scope block item).
void record_line(context& ctx);
// DBG_SOURCE_LINE n.
void source_line(context& ctx, uint16_t line);
// DBG_BLOCK 0xFFFF: the open line block ends here and line recording stops.
void stop_lines(context& ctx);
// Writes the open line block, if any (end of the link).
void close_lines(context& ctx);

} // namespace romlink
