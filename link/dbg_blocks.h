// The ".dbg" file itself: created under a temporary name beside it at the first module,
// written one 64-byte block at a time, and renamed into place when it is complete.
// Scope and symbol entries are gathered six to a block; a full block is written when the
// next entry arrives.
#pragma once

#include "link/dbg_state.h"

namespace romlink {

void put_word(dbg_block& block, size_t offset, uint16_t value); // little-endian

// The word that places an address in its hunk: the hunk's low byte above the address's high
// 16 bits (the low 16 bits go in a word of their own).
uint16_t address_word(unsigned hunk, uint32_t address);

// Creates the state and the file, with 64 zero bytes where the header block goes.
void dbg_create(context& ctx);
void dbg_write(context& ctx, const void* bytes, size_t n);
void dbg_write_block(context& ctx, const dbg_block& block);

void append_scope(context& ctx, const dbg_entry& entry);
void append_symbol(context& ctx, const dbg_entry& entry);
// Writes the last scope block, marking the end of its entries when it is not full.
void write_last_scope_block(context& ctx);
// Writes the last symbol block when it holds any entry.
void write_last_symbol_block(context& ctx);

// Writes `header` as block 0, closes the file and puts it in place of the ".dbg" file.
void dbg_commit(context& ctx, const dbg_block& header);

} // namespace romlink
